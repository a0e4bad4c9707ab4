#include "platform/hmi/profile_reader.h"

#include "src/shared/file_failure.h"
#include "src/shared/settings_text.h"

#include <QRegularExpression>

namespace tavro::hmi {

namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

std::optional<QString> lookUp(const QString& path, const QString& folder, const QString& section, const QString& key)
{
    OutsideFile file(path, FileKind::IniFile, folder);
    if (file.problem() == FileProblem::Missing)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (!file.isOpen())
        throw fileFailure(file, QStringLiteral("Tavro.Files"), lcHmi);
    const QString text = decodeSettingsText(bytes);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    bool inSection = false, sectionSeen = false;
    for (const QString& raw : text.split(lineEnd)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0)
                continue;  // no header without "]"
            if (sectionSeen && inSection)
                return std::nullopt;  // only the first matching section is searched
            inSection = line.mid(1, close - 1).trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return unquoted(line.mid(eq + 1));
    }
    return std::nullopt;
}

// The Windows reader cuts the trailing blanks off the default it returns and keeps the leading
// ones, so a default of blanks only is the empty text.
QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

}  // namespace

int IniProfileReader::read(const QString& section, const QString& key, const QString& defaultValue, QString& out,
                           int bufferSize, const QString& path, const QString& folder)
{
    QString value = lookUp(path, folder, section, key).value_or(withoutTrailingBlanks(defaultValue));
    if (bufferSize <= 0) {
        out.clear();
        return 0;
    }
    value.truncate(bufferSize - 1);
    out = value;
    return static_cast<int>(value.size());
}

}  // namespace tavro::hmi
