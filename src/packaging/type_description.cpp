// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/type_description.h"

#include "tavro/tavro.h"

namespace tavro::packaging {

using namespace com;

namespace {

// Holds the one description of the library, its two classes and their interfaces, and the lookups
// over it. describe builds the data from the declared identifiers, library keeps a single copy,
// and the find functions return pointers into that copy or into the description they are given.
// Dispatch, registration and the resource section work from these structures, so a change here
// reaches them all.
ParameterDescription byRef(const char* name, VARTYPE type) { return {QString::fromUtf8(name), type, true}; }
ParameterDescription byValue(const char* name, VARTYPE type) { return {QString::fromUtf8(name), type, false}; }

// The interfaces are built first and then copied into the classes, so a change to one of the local
// variables after l.classes is set would have no effect.
LibraryDescription describe()
{
    InterfaceDescription help{QStringLiteral("_Help"), IID__Help, true, {}, GUID_NULL, {}};
    // The order of the parameters matters: invoke maps positional arguments by it, and idsOfNames
    // returns the position as the id. The declared type decides the conversion; a VT_VARIANT one
    // is left to the member.
    help.members = {
        {DISPID_Help_FusszeileFreigabe,
         QStringLiteral("FußzeileFreigabe"),
         MemberKind::Method,
         {byRef("Freigabe", VT_BOOL)}},
        {DISPID_Help_Rahmen,
         QStringLiteral("Rahmen"),
         MemberKind::Method,
         {byRef("x1", VT_VARIANT), byRef("y1", VT_VARIANT), byRef("x2", VT_VARIANT), byRef("y2", VT_I2),
          byRef("Farbe1", VT_I4), byRef("Farbe2", VT_I4)}},
        {DISPID_Help_Untenanzeigen,
         QStringLiteral("Untenanzeigen"),
         MemberKind::Method,
         {byRef("Objektname", VT_BSTR), byRef("AccessName", VT_BSTR)}},
    };
    // An event interface without members; GUID_NULL says that it has no earlier identifier.
    InterfaceDescription helpEvents{QStringLiteral("__Help"), DIID___Help, false, {}, GUID_NULL, {}};

    InterfaceDescription smsmail{QStringLiteral("_SMSMail"),    IID__SMSMail, true, {}, IID_SMSMail___v0,
                                 QStringLiteral("SMSMail___v0")};
    // For a PropertyPut the last parameter must be the assigned value, because invoke gives the
    // last place to DISPID_PROPERTYPUT. Start thus takes three ordinary arguments and then the
    // value.
    smsmail.members = {
        {DISPID_SMSMail_Start,
         QStringLiteral("Start"),
         MemberKind::PropertyPut,
         {byRef("Maschine", VT_I2), byRef("MaschinenBezeichnung", VT_BSTR), byRef("Fehlernummer", VT_I2),
          byValue("value", VT_BOOL)}},
        {DISPID_SMSMail_Rahmen,
         QStringLiteral("Rahmen"),
         MemberKind::Method,
         {byRef("x1", VT_VARIANT), byRef("y1", VT_VARIANT), byRef("x2", VT_VARIANT), byRef("y2", VT_I2)}},
        {DISPID_SMSMail_BackColor, QStringLiteral("BackColor"), MemberKind::PropertyPut, {byRef("value", VT_I4)}},
    };
    // Has an earlier identifier but no earlier name, so registration uses the current name for
    // both.
    InterfaceDescription smsmailEvents{QStringLiteral("__SMSMail"), DIID___SMSMail, false, {}, DIID___SMSMail_v0, {}};

    LibraryDescription l;
    l.name = QStringLiteral("Tavro");
    l.helpString = QStringLiteral("Tavro");
    l.libid = LIBID_Tavro;
    // The version of the type library, written as "7.1" in the registry keys; the file version
    // further down is a separate number.
    l.majorVersion = 7;
    l.minorVersion = 1;
    l.locale = 0x409;
    l.importedLibrary = GUID{0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    l.importedFile = QStringLiteral("stdole2.tlb");
    // Each entry gives the name, class id, ProgID, default interface, event interface, bitmap
    // number and the two names under which the identifier lists are stored as resources.
    l.classes = {
        {QStringLiteral("Help"), CLSID_Help, QString::fromLatin1(PROGID_Help), help, helpEvents, 30001,
         QStringLiteral("_IID_HELP"), QStringLiteral("_SRCIID_HELP")},
        {QStringLiteral("SMSMail"), CLSID_SMSMail, QString::fromLatin1(PROGID_SMSMail), smsmail, smsmailEvents, 30000,
         QStringLiteral("_IID_SMSMAIL"), QStringLiteral("_SRCIID_SMSMAIL")},
    };
    l.miscStatus = 0x20191;
    l.threadingModel = QStringLiteral("Apartment");
    l.typeLibraryMarshaller = GUID{0x00020424, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    l.fileVersion[0] = 2;
    l.fileVersion[1] = 1;
    l.fileVersion[2] = 0;
    l.fileVersion[3] = 1;
    l.versionLanguage = 0x0407;
    l.versionCodePage = 1200;
    l.versionStrings = {
        {QStringLiteral("FileVersion"), QStringLiteral("2.01.0001")},
        {QStringLiteral("ProductVersion"), QStringLiteral("2.01.0001")},
        {QStringLiteral("ProductName"), QStringLiteral("Tavro")},
        {QStringLiteral("InternalName"), QStringLiteral("Tavro")},
        {QStringLiteral("OriginalFilename"), QStringLiteral("Tavro.so")},
        {QStringLiteral("OLESelfRegister"), QString()},
    };
    return l;
}

}  // namespace

const LibraryDescription& library()
{
    // Built on the first call, once even when several threads ask together, and kept until the
    // program ends. Pointers into it that the find functions return therefore stay valid between
    // calls.
    static const LibraryDescription described = describe();
    return described;
}

const ClassDescription* findClass(const GUID& clsid)
{
    for (const ClassDescription& c : library().classes)
        if (c.clsid == clsid)
            return &c;
    return nullptr;
}

// ProgIDs are compared without regard to case, as registry keys are.
const ClassDescription* findClassByProgId(const QString& progId)
{
    for (const ClassDescription& c : library().classes)
        if (c.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Accepts the current or the earlier identifier and returns the same description for both, so a
// client that asks for the older interface reaches the same members.
const InterfaceDescription* findDefaultInterface(const ClassDescription& c, const GUID& iid)
{
    const InterfaceDescription& i = c.defaultInterface;
    // The check for GUID_NULL matters: without it, a request for the null identifier would match
    // each interface that has no earlier one.
    return iid == i.iid || (i.earlierIid != GUID_NULL && iid == i.earlierIid) ? &i : nullptr;
}

bool isEventInterface(const ClassDescription& c, const GUID& iid)
{
    const InterfaceDescription& i = c.eventInterface;
    return iid == i.iid || (i.earlierIid != GUID_NULL && iid == i.earlierIid);
}

// Returns the first match, so dispatch ids must be unique within an interface. A null result makes
// invoke answer DISP_E_MEMBERNOTFOUND.
const MemberDescription* findMember(const InterfaceDescription& i, DISPID id)
{
    for (const MemberDescription& m : i.members)
        if (m.id == id)
            return &m;
    return nullptr;
}

QString guidText(const GUID& g)
{
    // Room for 38 characters and the terminator: 32 hexadecimal digits, four hyphens and two
    // braces.
    char text[39];
    formatGuid(g, text);
    return QString::fromLatin1(text);
}

}  // namespace tavro::packaging
