// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com.h"

#include <QString>

#include <vector>

namespace tavro::packaging {

using com::DISPID;
using com::GUID;
using com::VARTYPE;

// The one description of the library's public types. The dispatch tables, the type library
// text and the registration data are all made from it.

struct ParameterDescription {
    QString name;
    VARTYPE type;  // VT_BOOL, VT_I2, VT_I4, VT_BSTR or VT_VARIANT
    bool byReference;
};

enum class MemberKind { Method, PropertyPut };

struct MemberDescription {
    DISPID id;
    QString name;
    MemberKind kind;
    // For a property put, the last parameter is the value, passed as the named argument
    // DISPID_PROPERTYPUT.
    std::vector<ParameterDescription> parameters;
};

struct InterfaceDescription {
    QString name;
    GUID iid;
    // Dual interfaces carry members; the event interfaces are dispatch-only and empty.
    bool dual;
    std::vector<MemberDescription> members;
    // An earlier identifier the class still answers with this interface, and its name in the
    // type library; a null GUID when there is none.
    GUID earlierIid;
    QString earlierName;
};

struct ClassDescription {
    QString name;
    GUID clsid;
    QString progId;
    InterfaceDescription defaultInterface;
    InterfaceDescription eventInterface;
    int toolboxBitmap;  // the bitmap resource's number
    // Names of the resources that list the default and event interface identifiers.
    QString iidResource, sourceIidResource;
};

struct VersionString {
    QString key, value;
};

struct LibraryDescription {
    QString name;
    QString helpString;
    GUID libid;
    int majorVersion, minorVersion;
    std::uint32_t locale;
    GUID importedLibrary;  // the OLE Automation library
    QString importedFile;
    std::vector<ClassDescription> classes;
    std::uint32_t miscStatus;
    QString threadingModel;
    GUID typeLibraryMarshaller;  // the proxy/stub class of automation interfaces
    // Version information: one string table for this language and code page.
    std::uint16_t fileVersion[4];
    std::uint16_t versionLanguage, versionCodePage;
    std::vector<VersionString> versionStrings;  // in their order; "" values stand empty
};

// The description for a module file (its root name is the product and internal name).
const LibraryDescription& library();

// The class of a class identifier or ProgID, or null.
const ClassDescription* findClass(const GUID& clsid);
const ClassDescription* findClassByProgId(const QString& progId);

// The interface of the class that an identifier names: the default interface, under its own
// or its earlier identifier, or null.
const InterfaceDescription* findDefaultInterface(const ClassDescription& c, const GUID& iid);
// Whether the identifier names the class's event interface, now or earlier.
bool isEventInterface(const ClassDescription& c, const GUID& iid);

// The member with that dispatch id, or null.
const MemberDescription* findMember(const InterfaceDescription& i, DISPID id);

QString guidText(const GUID& g);

}  // namespace tavro::packaging
