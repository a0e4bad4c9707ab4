// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/database.h"
#include "src/shared/hmi_services.h"
#include "platform/hmi/installation.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavro::hmi {

// The longest project text read, in characters. A project text is one line on the panel (a
// heading, a caption, a line of the notification view); no line of the widest screen holds
// more characters than it has pixels, so this is all of any text the panel can show, and a
// file's overlong text costs no more than this.
inline constexpr qsizetype longestProjectText = 2048;

// The project file of the installation: a database with the table "Texts" (TextKey, Language,
// Text), one row per text key and language number. Keys match without regard to case. Of each
// text the first longestProjectText characters are read.
class ProjectTextFile {
public:
    // Throws a Failure naming the file when it cannot be opened or has no text table.
    ProjectTextFile(DatabaseEngine& engine, const QString& path);
    std::optional<QString> text(std::int32_t language, const QString& key) const;
    // The length of the text in the file, in characters, beyond what was read of it; 0 for none.
    qint64 length(std::int32_t language, const QString& key) const;

    struct Entry {
        QString key;  // as the file spells it
        std::int32_t language = 0;
        QString text;  // at most longestProjectText characters
        qint64 length = 0;  // the length in the file
    };
    // Every text of the file as text() finds it, one per key and language, in no particular order.
    std::vector<Entry> entries() const;

private:
    QHash<QString, Entry> texts_;  // "language|lower-case key" to its text
};

// Texts by key in the host's current language from the project file, for the text controls and
// the language selector.
class TextCatalogue : public LanguageTexts {
public:
    explicit TextCatalogue(std::shared_ptr<const ProjectTextFile> file, std::int32_t language = 1033)
        : file_(std::move(file)), language_(language)
    {
    }
    std::int32_t language() const override { return language_; }
    void setLanguage(std::int32_t language) { language_ = language; }
    std::optional<QString> findText(const QString& key) const override;

private:
    std::shared_ptr<const ProjectTextFile> file_;
    std::int32_t language_;
};

// Where the project file of a panel path lies: "C:\Kestrano\Program\Kestrano.vws" is the
// installation's "Program\Kestrano.vws", the drive and the top folder being the installation
// itself. Throws a Failure for a path without a drive and a top folder.
QString projectFileInInstallation(const Installation& installation, const QString& panelPath);

// The project text service: a new object per use. The project file the control names is
// located by a function, so that the host can map it into the installation or to a file of its
// own settings. A key the project lacks gives the empty text.
class DatabaseProjectTexts : public ProjectTexts {
public:
    using Locator = std::function<QString(const QString& projectFile)>;
    DatabaseProjectTexts(DatabaseEngine& engine, Locator locate) : engine_(engine), locate_(std::move(locate)) {}
    void openProject(const QString& projectFile) override;
    void followUp() override;
    QString textByKey(std::int32_t language, const QString& key, std::int32_t option) override;
    void closeProject() override;

private:
    DatabaseEngine& engine_;
    Locator locate_;
    std::unique_ptr<ProjectTextFile> file_;
};

}  // namespace tavro::hmi
