// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/type_library.h"

#include <QStringList>

namespace tavro::packaging {

using namespace tavro::com;

namespace {

// Builds ODL text from the library description, appending each block to one string that is encoded
// as UTF-8 at the end. The library's attributes come first, then for each class its default
// interface, an alias if that interface has an earlier identifier, the event interface, and last
// the coclass, which refers to both interfaces by name. The helpers spell one identifier, type or
// member; uuid drops the first character of guidText's result and keeps 36, so the templates
// supply braces where they want them.
QString uuid(const GUID& g) { return guidText(g).mid(1, 36); }

QString typeName(VARTYPE t)
{
    switch (t) {
    case VT_BOOL: return QStringLiteral("VARIANT_BOOL");
    case VT_I2: return QStringLiteral("short");
    case VT_I4: return QStringLiteral("long");
    case VT_BSTR: return QStringLiteral("BSTR");
    default: return QStringLiteral("VARIANT");
    }
}

QString member(const MemberDescription& m)
{
    QStringList parameters;
    // A by-reference BSTR called text comes out as "[in, out] BSTR* text", a by-value one as "[in]
    // BSTR text".
    for (const ParameterDescription& p : m.parameters)
        parameters << QStringLiteral("[in%1] %2%3 %4")
                          .arg(p.byReference ? QStringLiteral(", out") : QString(), typeName(p.type),
                               p.byReference ? QStringLiteral("*") : QString(), p.name);
    const bool put = m.kind == MemberKind::PropertyPut;
    // The unsigned cast keeps a negative dispatch id at eight hex digits: -1 is written as
    // 0xffffffff.
    return QStringLiteral("        [id(0x%1)%2] HRESULT %3(%4);\n")
        .arg(static_cast<std::uint32_t>(m.id), 8, 16, QLatin1Char('0'))
        .arg(put ? QStringLiteral(", propput") : QString(), m.name, parameters.join(QStringLiteral(", ")));
}

}  // namespace

QByteArray typeLibraryText(const LibraryDescription& l)
{
    QString t;
    // The help string goes in last, so a "%1" inside it is not filled by a later arg. The locale
    // is hexadecimal: 1033 gives lcid(0x409).
    t += QStringLiteral(
             "[\n    uuid(%1),\n    version(%2.%3),\n    lcid(0x%4),\n    helpstring(\"%5\"),\n    control\n]\n")
             .arg(uuid(l.libid))
             .arg(l.majorVersion)
             .arg(l.minorVersion)
             .arg(l.locale, 0, 16)
             .arg(l.helpString);
    t += QStringLiteral("library %1\n{\n    importlib(\"%2\");  // {%3}\n\n")
             .arg(l.name, l.importedFile, uuid(l.importedLibrary));
    for (const ClassDescription& c : l.classes) {
        const InterfaceDescription& i = c.defaultInterface;
        t += QStringLiteral(
                 "    [uuid(%1), hidden, dual, nonextensible, oleautomation]\n    interface %2 : IDispatch\n    {\n")
                 .arg(uuid(i.iid), i.name);
        for (const MemberDescription& m : i.members)
            t += member(m);
        t += QStringLiteral("    };\n\n");
        // A null GUID means no earlier identifier, hence no alias.
        if (i.earlierIid != GUID_NULL)
            t += QStringLiteral("    [uuid(%1), hidden]\n    typedef %2 %3;\n\n")
                     .arg(uuid(i.earlierIid), i.name, i.earlierName);
        const InterfaceDescription& e = c.eventInterface;
        t += QStringLiteral("    [uuid(%1), hidden, nonextensible]\n    dispinterface %2\n    {\n        properties:\n "
                            "       methods:\n    };\n\n")
                 .arg(uuid(e.iid), e.name);
        if (e.earlierIid != GUID_NULL)
            t += QStringLiteral("    // %1 also answers to {%2}, its earlier identifier.\n\n")
                     .arg(e.name, uuid(e.earlierIid));
        t += QStringLiteral("    [uuid(%1), control]\n    coclass %2\n    {\n        [default] interface %3;\n        "
                            "[default, source] dispinterface %4;\n    };\n\n")
                 .arg(uuid(c.clsid), c.name, i.name, e.name);
    }
    t += QStringLiteral("};\n");
    return t.toUtf8();
}

}  // namespace tavro::packaging
