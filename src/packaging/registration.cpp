// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/registration.h"

#include <QFileInfo>

namespace tavro::packaging {

// Turns the library description into a flat list of registry entries and writes nothing itself.
// The classes come first, then their interfaces, then the type library, all tied together by the
// same library id and version text. The module path is used as given for the server, the bitmap
// and the library, so it must be absolute.
std::vector<RegistrationEntry> registrationEntries(const LibraryDescription& l, const QString& modulePath)
{
    std::vector<RegistrationEntry> e;
    const QString root = QStringLiteral("HKEY_CLASSES_ROOT\\");
    const QString libid = guidText(l.libid);
    const QString version = QStringLiteral("%1.%2").arg(l.majorVersion).arg(l.minorVersion);
    // Wraps a text so that even an empty one counts as a value; std::nullopt is kept for keys that
    // just have to exist.
    const auto text = [](const QString& s) { return std::optional<QString>(s); };
    for (const ClassDescription& c : l.classes) {
        const QString clsid = root + QStringLiteral("CLSID\\") + guidText(c.clsid);
        e.push_back({clsid, QString(), text(c.progId)});
        e.push_back({clsid + QStringLiteral("\\InprocServer32"), QString(), text(modulePath)});
        e.push_back(
            {clsid + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"), text(l.threadingModel)});
        e.push_back({clsid + QStringLiteral("\\ProgID"), QString(), text(c.progId)});
        e.push_back({clsid + QStringLiteral("\\Control"), QString(), std::nullopt});
        // Written in decimal: 0x20191 becomes "131473".
        e.push_back({clsid + QStringLiteral("\\MiscStatus"), QString(), text(QString::number(l.miscStatus))});
        // The number is the name under which moduleResources stores this class's bitmap, so both
        // must come from the same field.
        e.push_back({clsid + QStringLiteral("\\ToolboxBitmap32"), QString(),
                     text(QStringLiteral("%1, %2").arg(modulePath).arg(c.toolboxBitmap))});
        e.push_back({clsid + QStringLiteral("\\TypeLib"), QString(), text(libid)});
        e.push_back({clsid + QStringLiteral("\\Version"), QString(), text(version)});
        e.push_back({root + c.progId, QString(), text(c.progId)});
        e.push_back({root + c.progId + QStringLiteral("\\CLSID"), QString(), text(guidText(c.clsid))});
    }
    for (const ClassDescription& c : l.classes) {
        for (const InterfaceDescription* i : {&c.defaultInterface, &c.eventInterface}) {
            std::vector<std::pair<GUID, QString>> ids{{i->iid, i->name}};
            // An interface with an earlier identifier is registered under both. _SMSMail also
            // appears as SMSMail___v0, while __SMSMail has no earlier name and uses its current
            // one for both identifiers.
            if (i->earlierIid != GUID_NULL)
                ids.push_back({i->earlierIid, i->earlierName.isEmpty() ? i->name : i->earlierName});
            for (const auto& [iid, name] : ids) {
                const QString key = root + QStringLiteral("Interface\\") + guidText(iid);
                e.push_back({key, QString(), text(name)});
                e.push_back(
                    {key + QStringLiteral("\\ProxyStubClsid32"), QString(), text(guidText(l.typeLibraryMarshaller))});
                e.push_back({key + QStringLiteral("\\TypeLib"), QString(), text(libid)});
                e.push_back({key + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), text(version)});
            }
        }
    }
    const QString typelib = root + QStringLiteral("TypeLib\\") + libid + u'\\' + version;
    e.push_back({typelib, QString(), text(l.helpString)});
    // The locale is written in hexadecimal without a prefix, so 0x409 gives a key ending in
    // "7.1\409\linux64" with the current version.
    e.push_back({typelib + QStringLiteral("\\%1\\linux64").arg(l.locale, 0, 16), QString(), text(modulePath)});
    e.push_back({typelib + QStringLiteral("\\FLAGS"), QString(), text(QStringLiteral("2"))});  // contains controls
    e.push_back({typelib + QStringLiteral("\\HELPDIR"), QString(), text(QFileInfo(modulePath).absolutePath())});
    return e;
}

}  // namespace tavro::packaging
