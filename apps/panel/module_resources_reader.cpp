// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/module_resources_reader.h"

#include "src/shared/outside_file.h"
#include "tavro/resources.h"

#include <QStringList>
#include <QtEndian>

#include <elf.h>

#include <cstring>

namespace tavro::panel {

namespace {

// Bounds-checked little-endian reads from a byte range.
class Reader {
public:
    Reader(const uchar* data, std::size_t size) : data_(data), size_(size) {}
    // The order of the two tests matters: once offset <= size_ holds, size_ - offset cannot wrap,
    // and offset + n is never formed, so a huge n read from a damaged file cannot overflow. With
    // size_ 10, offset 8 takes n 2 but not n 3, and offset 12 is refused at once.
    bool has(std::size_t offset, std::size_t n) const { return offset <= size_ && n <= size_ - offset; }
    // Out of range reads give 0, the same as a stored zero, so a caller that must tell the two
    // apart asks has() as well.
    std::uint16_t u16(std::size_t o) const { return has(o, 2) ? qFromLittleEndian<std::uint16_t>(data_ + o) : 0; }
    std::uint32_t u32(std::size_t o) const { return has(o, 4) ? qFromLittleEndian<std::uint32_t>(data_ + o) : 0; }
    QByteArray bytes(std::size_t o, std::size_t n) const
    {
        // Returns a deep copy that may outlive the range. A range that does not fit gives an empty
        // array rather than a shortened one, so comparing the size with n shows the failure.
        return has(o, n) ? QByteArray(reinterpret_cast<const char*>(data_ + o), static_cast<qsizetype>(n))
                         : QByteArray();
    }
    // A zero-terminated UTF-16 text at o; end is the position after its zero.
    QString text(std::size_t o, std::size_t limit, std::size_t& end) const
    {
        QString s;
        // Without a terminating zero the text stops at limit or at the end of the data, and what
        // was read so far is returned.
        for (end = o; end + 2 <= limit && has(end, 2); end += 2) {
            const std::uint16_t c = u16(end);
            if (c == 0) {
                end += 2;
                return s;
            }
            s += QChar(c);
        }
        return s;
    }

private:
    // Borrowed, not owned: the buffer behind it must outlive the reader.
    const uchar* data_;
    std::size_t size_;
};

// Rounds up to the next multiple of 4: 13 becomes 16, and 16 stays 16.
std::size_t aligned(std::size_t n) { return (n + 3) & ~std::size_t(3); }

// The caller must have checked that 16 bytes are present at o, since the copy below takes its 8
// bytes unconditionally. The first three fields are little-endian numbers, so the bytes 33 22 11
// 00 print as 00112233, while the last eight bytes print in stored order.
QString guidAt(const Reader& r, std::size_t o)
{
    char data4[8];
    std::memcpy(data4, r.bytes(o + 8, 8).constData(), 8);
    return QStringLiteral("{%1-%2-%3-%4-%5}")
        .arg(r.u32(o), 8, 16, QLatin1Char('0'))
        .arg(r.u16(o + 4), 4, 16, QLatin1Char('0'))
        .arg(r.u16(o + 6), 4, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(QByteArray(data4, 2).toHex()), QString::fromLatin1(QByteArray(data4 + 2, 6).toHex()))
        .toUpper();
}

// The nodes of a VS_VERSIONINFO block, as "key = value" lines.
void versionNodes(const Reader& r, std::size_t o, std::size_t end, int depth, QStringList& out)
{
    while (o + 6 <= end) {
        const std::size_t length = r.u16(o), valueLength = r.u16(o + 2), type = r.u16(o + 4);
        // A node shorter than its own 6-byte header, zero padding included, ends the walk. This
        // also guarantees that o advances on every round and that children stay inside their
        // parent.
        if (length < 6 || o + length > end)
            return;
        std::size_t keyEnd = 0;
        const QString key = r.text(o + 6, o + length, keyEnd);
        // Offsets are rounded from the start of the reader's data, not from the node, so the
        // reader has to begin where the version block begins.
        std::size_t value = aligned(keyEnd);
        std::size_t children = value;
        const QString indent(2 * depth, u' ');
        if (key == QLatin1String("VS_VERSION_INFO") && valueLength >= 52) {
            // Each version is two 32-bit words holding two 16-bit parts each, the high part first:
            // 0x00010002 and 0x00030004 give 1.2.3.4.
            const auto version = [&](std::size_t at) {
                return QStringLiteral("%1.%2.%3.%4")
                    .arg(r.u32(at) >> 16)
                    .arg(r.u32(at) & 0xFFFF)
                    .arg(r.u32(at + 4) >> 16)
                    .arg(r.u32(at + 4) & 0xFFFF);
            };
            out << indent + QStringLiteral("file version %1, product version %2")
                                .arg(version(value + 8), version(value + 16));
            children = aligned(value + valueLength);
        } else if (key == QLatin1String("Translation") && valueLength >= 4) {
            // Only the first language and code page pair is printed; the jump by valueLength
            // passes over further ones.
            out << indent + QStringLiteral("Translation = language 0x%1, code page %2")
                                .arg(r.u16(value), 4, 16, QLatin1Char('0'))
                                .arg(r.u16(value + 2));
            children = aligned(value + valueLength);
        } else if (type == 1 && valueLength > 0) {
            std::size_t textEnd = 0;
            out << indent + QStringLiteral("%1 = \"%2\"").arg(key, r.text(value, o + length, textEnd));
            // Children are looked for after the zero the text really ends with, so the unit in
            // which valueLength counts does not matter here.
            children = aligned(textEnd);
        } else {
            out << indent + key;
            // Container nodes also have type 1 and no value. With the root at depth 1, the strings
            // sit at depth 4, so only there does an empty value print as "".
            if (valueLength == 0 && type == 1 && depth >= 4)
                out.last() += QStringLiteral(" = \"\"");
        }
        if (children < o + length)
            versionNodes(r, children, o + length, depth + 1, out);
        o = aligned(o + length);
    }
}

}  // namespace

std::optional<std::vector<ModuleResource>> readModuleResources(const QString& path, QString* problem)
{
    const auto fail = [&](const QString& why) -> std::optional<std::vector<ModuleResource>> {
        if (problem)
            *problem = QStringLiteral("%1: %2").arg(path, why);
        return std::nullopt;
    };
    OutsideFile file(path, FileKind::ModuleFile);
    const QByteArray bytes = file.readAll();
    // The reason is passed on as the file object words it, without the path that fail() puts in
    // front.
    if (!file.isOpen()) {
        if (problem)
            *problem = file.why();
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const Reader elf(data, static_cast<std::size_t>(bytes.size()));
    // The size test comes first because the tests after it index data directly.
    if (!elf.has(0, sizeof(Elf64_Ehdr)) || std::memcmp(data, ELFMAG, SELFMAG) != 0 || data[EI_CLASS] != ELFCLASS64 ||
        data[EI_DATA] != ELFDATA2LSB)
        return fail(QStringLiteral("not a 64-bit little-endian ELF file"));
    Elf64_Ehdr header;
    std::memcpy(&header, data, sizeof header);
    // These tests let section() copy without a check for any index below e_shnum. The last one
    // also refuses a file with no sections, as 0 >= 0 holds.
    if (header.e_shentsize != sizeof(Elf64_Shdr) ||
        !elf.has(header.e_shoff, std::size_t(header.e_shnum) * sizeof(Elf64_Shdr)) ||
        header.e_shstrndx >= header.e_shnum)
        return fail(QStringLiteral("its section headers are damaged"));
    const auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, data + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof s);
        return s;
    };
    const Elf64_Shdr names = section(header.e_shstrndx);
    std::optional<Elf64_Shdr> found;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = section(i);
        // The terminating zero is compared too, so a section whose name merely begins with the
        // wanted one does not match. If several match, the last one is taken.
        const QByteArray name = elf.bytes(names.sh_offset + s.sh_name, std::strlen(com::TAVRO_RESOURCE_SECTION) + 1);
        if (name == QByteArray(com::TAVRO_RESOURCE_SECTION, qsizetype(std::strlen(com::TAVRO_RESOURCE_SECTION) + 1)))
            found = s;
    }
    if (!found)
        return fail(QStringLiteral("has no section %1: not a module of this library")
                        .arg(QLatin1String(com::TAVRO_RESOURCE_SECTION)));
    if (!elf.has(found->sh_offset, found->sh_size))
        return fail(QStringLiteral("its resource section lies outside the file"));
    // From here on offsets count from the start of the section, and the 4-byte alignment of the
    // entries does too.
    const Reader r(data + found->sh_offset, found->sh_size);
    if (r.bytes(0, 8) != QByteArray(com::TAVRO_RESOURCE_MAGIC, 8) || r.u32(8) != 1)
        return fail(QStringLiteral("its resource section is not of version 1"));
    std::vector<ModuleResource> resources;
    std::size_t o = 16;
    // An entry is a 16-bit length and the type, a 16-bit length and the name, a 32-bit size and
    // the data, padded to 4 bytes. For type TYPELIB with a one-character name, o goes from 16 to
    // 25 to 28; the size is at 28 and the data at 32. Ten bytes of data end at 42, so the next
    // entry starts at 44.
    for (std::uint32_t k = 0, count = r.u32(12); k < count; ++k) {
        const std::size_t typeLength = r.u16(o);
        const QByteArray type = r.bytes(o + 2, typeLength);
        o += 2 + typeLength;
        const std::size_t nameLength = r.u16(o);
        const QByteArray name = r.bytes(o + 2, nameLength);
        o += 2 + nameLength;
        const std::size_t size = r.u32(o);
        // One check after all the reads is enough, because reads past the end give 0 or an empty
        // array. It also stops a count that is too large at the first entry the section cannot
        // hold.
        if (!r.has(o, 4) || !r.has(o + 4, size) || type.size() != qsizetype(typeLength) ||
            name.size() != qsizetype(nameLength))
            return fail(QStringLiteral("resource %1 is cut short").arg(k + 1));
        resources.push_back({QString::fromUtf8(type), QString::fromUtf8(name), r.bytes(o + 4, size)});
        o = aligned(o + 4 + size);
    }
    return resources;
}

QString describeModuleResources(const std::vector<ModuleResource>& resources)
{
    QStringList out;
    for (const ModuleResource& res : resources) {
        const Reader r(reinterpret_cast<const uchar*>(res.data.constData()), std::size_t(res.data.size()));
        out << QStringLiteral("%1 %2 (%3 bytes)").arg(res.type, res.name).arg(res.data.size());
        if (res.type == QLatin1String("TYPELIB")) {
            out << QString::fromUtf8(res.data).trimmed();
        } else if (res.type == QLatin1String("RCDATA")) {
            const std::size_t bytes = r.u32(0);
            // The leading 32-bit number is the length of the list in bytes: 32 gives GUIDs at 4
            // and 20. A trailing piece shorter than 16 bytes is left out.
            for (std::size_t at = 4; at + 16 <= 4 + bytes && r.has(at, 16); at += 16)
                out << QStringLiteral("  ") + guidAt(r, at);
        } else if (res.type == QLatin1String("VERSION")) {
            QStringList lines;
            versionNodes(r, 0, std::size_t(res.data.size()), 1, lines);
            out << lines;
        } else if (res.type == QLatin1String("BITMAP")) {
            // The data begins with the 40-byte bitmap header itself, with no file header before
            // it, hence the pixels start at 40.
            const int width = static_cast<int>(r.u32(4)), height = static_cast<int>(r.u32(8)), bits = r.u16(14);
            out << QStringLiteral("  %1 x %2 pixels, %3 bits").arg(width).arg(height).arg(bits);
            // The picture itself, one character per pixel by brightness.
            const int stride = (width * 3 + 3) / 4 * 4;
            // Other depths and pictures wider than 64 pixels get the size line only.
            for (int y = 0; bits == 24 && y < height && width <= 64; ++y) {
                QString row = QStringLiteral("  ");
                // Rows are stored bottom up, so the top line of a picture 16 high is stored row
                // 15.
                const std::size_t base = 40 + std::size_t(stride) * std::size_t(height - 1 - y);
                for (int x = 0; x < width; ++x) {
                    const QByteArray p = r.bytes(base + 3 * std::size_t(x), 3);
                    // The plain average of the three colour bytes; a pixel missing from the data
                    // counts as black and prints as #.
                    const int light = p.size() == 3 ? (uchar(p[0]) + uchar(p[1]) + uchar(p[2])) / 3 : 0;
                    row += light > 230 ? u' ' : light > 170 ? u'.' : light > 80 ? u'+' : u'#';
                }
                out << row;
            }
        }
        // The empty entry separates the resources, and after the last one it makes the joined text
        // end in a newline.
        out << QString();
    }
    return out.join(u'\n');
}

}  // namespace tavro::panel
