// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/project_texts.h"

#include "src/shared/failure.h"

namespace tavro::hmi {

namespace {
// Reads a project's whole text table into memory when the file is opened and answers lookups from
// that hash. Filling and lookup both build their key here, so language 1033 with "Start" or
// "START" meets in "1033|start". The catalogue and the text service both ask ProjectTextFile; the
// service needs openProject() first, and closeProject() drops the texts.
QString entryKey(std::int32_t language, const QString& key) { return QString::number(language) + u'|' + key.toLower(); }
const QString source = QStringLiteral("Tavro.ProjectTexts");
}  // namespace

ProjectTextFile::ProjectTextFile(DatabaseEngine& engine, const QString& path)
{
    auto database = engine.defaultWorkspace().OpenDatabase(path);
    // Length is taken of the uncut column: a text of 5000 characters arrives as its first 2048
    // with Length 5000.
    auto rows = database->OpenRecordset(
        QStringLiteral("SELECT TextKey, Language, substr(Text, 1, %1) AS Text, length(Text) AS Length FROM Texts")
            .arg(longestProjectText));
    for (; !rows->Eof(); rows->MoveNext()) {
        const Value text = rows->fieldValue(QStringLiteral("Text"));
        const Value length = rows->fieldValue(QStringLiteral("Length"));
        // A null text is kept as an empty one, so text() finds the key instead of returning
        // nullopt.
        Entry entry{rows->fieldValue(QStringLiteral("TextKey")).toText(),
                    rows->fieldValue(QStringLiteral("Language")).toInt32(), text.isNull() ? QString() : text.toText(),
                    length.isNull() ? 0 : static_cast<qint64>(length.toDouble())};
        // Rows whose keys differ only in case share one slot; the last one read stays.
        texts_.insert(entryKey(entry.language, entry.key), std::move(entry));
    }
}

std::optional<QString> ProjectTextFile::text(std::int32_t language, const QString& key) const
{
    const auto it = texts_.constFind(entryKey(language, key));
    if (it == texts_.constEnd())
        return std::nullopt;
    return it->text;
}

qint64 ProjectTextFile::length(std::int32_t language, const QString& key) const
{
    const auto it = texts_.constFind(entryKey(language, key));
    return it == texts_.constEnd() ? 0 : it->length;
}

std::vector<ProjectTextFile::Entry> ProjectTextFile::entries() const
{
    return std::vector<Entry>(texts_.cbegin(), texts_.cend());
}

std::optional<QString> TextCatalogue::findText(const QString& key) const
{
    return file_ ? file_->text(language_, key) : std::nullopt;
}

QString projectFileInInstallation(const Installation& installation, const QString& panelPath)
{
    QString p = panelPath;
    p.replace(u'/', u'\\');
    const QStringList parts = p.split(u'\\', Qt::SkipEmptyParts);
    // "C:/Kestrano/Program/a.vws" gives four parts, and mid(2) keeps "Program\a.vws". The count is
    // tested first, so an empty path never reaches first().
    if (parts.size() < 3 || parts.first().size() != 2 || parts.first()[1] != u':')
        throw Failure(PathNotFound, QStringLiteral("not a project file path of a panel: %1").arg(panelPath), source,
                      lcHmi);
    return installation.resolve(parts.mid(2).join(u'\\'));
}

void DatabaseProjectTexts::openProject(const QString& projectFile)
{
    // The new file is read completely before it replaces the old one, so a failure here leaves the
    // previous project open.
    file_ = std::make_unique<ProjectTextFile>(engine_, locate_ ? locate_(projectFile) : projectFile);
}

void DatabaseProjectTexts::followUp()
{
    if (!file_)
        throw Failure(ObjectNotSet, QStringLiteral("no project is open"), source, lcHmi);
}

QString DatabaseProjectTexts::textByKey(std::int32_t language, const QString& key, std::int32_t)
{
    if (!file_)
        throw Failure(ObjectNotSet, QStringLiteral("no project is open"), source, lcHmi);
    QString k = key.startsWith(u'@') ? key.mid(1) : key;
    return file_->text(language, k).value_or(QString());
}

void DatabaseProjectTexts::closeProject() { file_.reset(); }

}  // namespace tavro::hmi
