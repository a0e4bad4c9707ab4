// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/profile_reader.h"

#include "src/shared/file_failure.h"
#include "src/shared/settings_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace tavro::hmi {

namespace {

// Reads values from INI files by the matching rules of the Windows profile functions. A read
// parses the whole file into sections, searches them for the key and falls back to the default
// when nothing is found. Nothing is kept between reads, so a changed file shows at the next one,
// at the cost of parsing it again.
QString unquoted(QString value)
{
    value = value.trimmed();
    // The size test keeps a lone quote as it is, since its front and back are the same character.
    // "a" in matching quotes loses them; with a different quote at each end the value stays whole.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

std::vector<ProfileSection> readProfileSections(const QString& path, const QString& folder)
{
    OutsideFile file(path, FileKind::IniFile, folder);
    if (file.problem() == FileProblem::Missing)
        return {};
    const QByteArray bytes = file.readAll();
    if (!file.isOpen())
        throw fileFailure(file, QStringLiteral("Tavro.Files"), lcHmi);
    const QString text = decodeSettingsText(bytes);
    // "\r\n" stands first so that a Windows line end counts once instead of adding an empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    std::vector<ProfileSection> sections;
    for (const QString& raw : text.split(lineEnd)) {
        const QString line = raw.trimmed();
        // A "[" line without "]" opens no section, so the entries after it still go to the section
        // before it.
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close >= 0)  // no header without "]"
                sections.push_back({line.mid(1, close - 1).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || sections.empty())
            continue;
        // "a = b=c" gives the name "a" and the value "b=c".
        sections.back().entries.emplace_back(line.left(eq).trimmed(), unquoted(line.mid(eq + 1)));
    }
    return sections;
}

namespace {

std::optional<QString> lookUp(const QString& path, const QString& folder, const QString& section, const QString& key)
{
    const std::vector<ProfileSection> sections = readProfileSections(path, folder);
    // Only the first matching section is searched.
    const auto found = std::find_if(sections.begin(), sections.end(), [&](const ProfileSection& s) {
        return s.name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (found == sections.end())
        return std::nullopt;
    // A key with an empty value counts as found, so the empty text is returned and not the
    // default.
    for (const auto& [name, value] : found->entries)
        if (name.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// The Windows reader cuts the trailing blanks off the default it returns and keeps the leading
// ones, so a default of blanks only is the empty text.
QString withoutTrailingBlanks(QString text)
{
    // Only spaces are cut; a trailing tab stays.
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

}  // namespace

int IniProfileReader::read(const QString& section, const QString& key, const QString& defaultValue, QString& out,
                           int bufferSize, const QString& path, const QString& folder)
{
    // The lookup comes before the size check, so an unreadable file throws even when the buffer
    // has no room.
    QString value = lookUp(path, folder, section, key).value_or(withoutTrailingBlanks(defaultValue));
    if (bufferSize <= 0) {
        out.clear();
        return 0;
    }
    // One place is left for the terminating null of a Windows buffer: a size of 4 cuts "abcde" to
    // "abc" and returns 3.
    value.truncate(bufferSize - 1);
    out = value;
    return static_cast<int>(value.size());
}

}  // namespace tavro::hmi
