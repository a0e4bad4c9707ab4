// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/version_info.h"

#include "src/packaging/little_endian.h"

#include <QtEndian>

#include <vector>

namespace tavro::packaging {

namespace {

// Serialises the version information as a tree of length-prefixed nodes, built from the leaves up
// because a parent copies its finished children. versionInfo makes the string nodes, wraps them in
// their table, and places that and the translation entry under the root. Padding is counted from a
// node's own start, which stays correct after nesting because each child begins on a 4-byte bound
// of its parent.
void align(QByteArray& b)
{
    while (b.size() % 4)
        b.append('\0');
}

void putText(QByteArray& b, const QString& s)
{
    for (QChar c : s)
        put16(b, c.unicode());
    put16(b, 0);
}

// One node: length, value length, type, key, value, children; each part on a 4-byte bound.
// A text value's length counts its characters with the terminating zero.
QByteArray node(const QString& key, const QByteArray& value, std::uint16_t valueLength, bool text,
                const std::vector<QByteArray>& children)
{
    QByteArray b;
    // Holds the place of the length, which is known only once the children are in.
    put16(b, 0);
    put16(b, valueLength);
    put16(b, text ? 1 : 0);
    putText(b, key);
    // For "VS_VERSION_INFO", 6 header bytes and 32 key bytes make 38, padded to 40.
    align(b);
    b += value;
    for (const QByteArray& child : children) {
        align(b);
        b += child;
    }
    // Padding between children counts towards this length; padding after the node belongs to the
    // parent.
    qToLittleEndian(static_cast<std::uint16_t>(b.size()), b.data());
    return b;
}

}  // namespace

QByteArray versionInfo(const LibraryDescription& l)
{
    QByteArray fixed;
    const std::uint32_t ms = (std::uint32_t(l.fileVersion[0]) << 16) | l.fileVersion[1];
    const std::uint32_t ls = (std::uint32_t(l.fileVersion[2]) << 16) | l.fileVersion[3];
    for (std::uint32_t v : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 0u, 2u /* a library */, 0u, 0u, 0u})
        put32(fixed, v);
    std::vector<QByteArray> strings;
    for (const VersionString& s : l.versionStrings) {
        QByteArray value;
        putText(value, s.value);
        // Counted in UTF-16 units, not bytes: "1.0" gives 4, an empty value 1.
        strings.push_back(node(s.key, value, static_cast<std::uint16_t>(s.value.size() + 1), true, {}));
    }
    // Language 0x0409 with code page 1200 gives the key "040904B0".
    const QString table = QStringLiteral("%1%2")
                              .arg(l.versionLanguage, 4, 16, QLatin1Char('0'))
                              .arg(l.versionCodePage, 4, 16, QLatin1Char('0'))
                              .toUpper();
    const QByteArray stringTable = node(table, {}, 0, true, strings);
    QByteArray translation;
    put16(translation, l.versionLanguage);
    put16(translation, l.versionCodePage);
    // A binary value's length is in bytes: two 16-bit numbers make 4.
    const QByteArray var = node(QStringLiteral("Translation"), translation, 4, false, {});
    return node(QStringLiteral("VS_VERSION_INFO"), fixed, static_cast<std::uint16_t>(fixed.size()), false,
                {node(QStringLiteral("StringFileInfo"), {}, 0, true, {stringTable}),
                 node(QStringLiteral("VarFileInfo"), {}, 0, true, {var})});
}

}  // namespace tavro::packaging
