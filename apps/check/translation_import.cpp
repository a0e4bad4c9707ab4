// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The import of translations: finished texts of TS files into the installation's databases.
#include "apps/check/translations.h"

#include "apps/check/console.h"
#include "apps/check/translation_catalogue.h"
#include "apps/check/translation_writer.h"
#include "apps/check/ts_file.h"
#include "platform/db/file_database_engine.h"
#include "src/shared/failure.h"
#include "src/shared/logging.h"
#include "src/shared/outside_file.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <map>

namespace tavro::check {

namespace {

// The first line of a text, shortened, for a line of the listing.
QString excerpt(const QString& text)
{
    // The cut falls at the first line feed or carriage return, whichever comes first. A line of 60
    // characters stays whole; one of 61 keeps 57 and gets three dots, so the result is never
    // longer than 60.
    QString line = text.section(u'\n', 0, 0).section(u'\r', 0, 0);
    if (line.size() > 60)
        line = line.left(57) + QStringLiteral("...");
    return line;
}

// A change that passed all checks, with the words the listing needs, since the catalogue that
// makes them is gone by the time of writing.
struct Planned {
    TextChange change;
    QString what;  // "M1 Alarms 7, help text, Arabic"
    QString location;
    bool added = false;
};

}  // namespace

// Works in stages: read all files, plan the changes against the installation, write them one
// database at a time, then check the result. Returns 1 when a file cannot be read, a text is
// refused or the final check has errors, else 0.
int importTranslations(const TranslationImport& request)
{
    // All files are parsed before the installation is looked at, so one unreadable file stops the
    // import with nothing written.
    std::vector<std::pair<QString, TsFile>> files;
    for (const QString& name : request.files) {
        OutsideFile file(name, FileKind::TranslationFile);
        const QByteArray bytes = file.readAll();
        if (!file.isOpen()) {
            complain(file.why());
            return 1;
        }
        try {
            files.emplace_back(name, readTs(bytes, name));
        } catch (const Failure& f) {
            complain(f.description());
            return 1;
        }
    }

    std::map<QString, std::vector<Planned>> byDatabase;  // full path to its changes, in order
    // Kept across all files, so that two files translating the same text are noticed.
    std::map<QString, QString> planned;  // message id to the text planned for it
    QStringList pagesToWrite;
    int refused = 0, unchanged = 0, unfinished = 0;
    QString root;
    {
        // The survey's connections are closed before anything is written.
        InstallationSurvey survey(request.root);
        Report ignored;
        survey.read(ignored);
        // Copied out because the writing below still needs the root after the survey has gone.
        root = survey.root();
        TranslationCatalogue catalogue(survey, request.check.fontFamily);
        for (const auto& [name, ts] : files) {
            const QString file = QFileInfo(name).fileName();
            for (const TsContext& context : ts.contexts)
                for (const TsMessage& m : context.messages) {
                    const auto refuse = [&](const QString& subject, const QString& why) {
                        ++refused;
                        say(QStringLiteral("refused: %1 (%2): %3.").arg(subject, file, why));
                    };
                    const std::optional<TextSlot> slot = slotOfId(m.id);
                    // Without a slot the catalogue cannot name the text, so the subject falls back
                    // on the context and comment the file itself gives.
                    const QString subject = slot ? QStringLiteral("%1, %2, %3")
                                                       .arg(catalogue.context(*slot), catalogue.label(*slot),
                                                            catalogue.languageName(slot->language))
                                                 : QStringLiteral("%1, %2").arg(context.name, m.comment);
                    if (!slot) {
                        refuse(subject,
                               QStringLiteral("the message id \"%1\" names no text of an installation").arg(m.id));
                        continue;
                    }
                    // Tested before the checks against the installation: an unfinished message for
                    // a text the installation lacks is counted as unfinished, not refused.
                    if (!m.finished || m.translation.isEmpty()) {
                        ++unfinished;
                        continue;
                    }
                    if (const auto why = catalogue.unknown(*slot)) {
                        refuse(subject, *why);
                        continue;
                    }
                    const QString text = textFromTranslation(m.translation);
                    // A page title has no page to go into yet, so it is only listed for someone to
                    // write the page. It enters none of the totals.
                    if (slot->what == TranslatedText::PageTitle) {
                        pagesToWrite << QStringLiteral("%1 (%2, title \"%3\")")
                                            .arg(catalogue.missingPage(*slot), catalogue.context(*slot), excerpt(text));
                        continue;
                    }
                    const std::optional<QString> current = catalogue.value(*slot);
                    // An optional without a value never equals a text, so a text that does not
                    // exist yet is not taken for unchanged. Because this comes before the fit
                    // check, a text already in the database is not refused for its size.
                    if (current == text) {
                        ++unchanged;
                        continue;
                    }
                    const QString location = catalogue.location(*slot);
                    if (const auto why = catalogue.refusal(*slot, text)) {
                        refuse(QStringLiteral("%1 at %2").arg(subject, location), *why);
                        continue;
                    }
                    // The first translation of an id wins. A repeat with the same text is dropped
                    // without being counted; one with a different text is refused and the first
                    // stays planned.
                    const auto earlier = planned.find(m.id);
                    if (earlier != planned.end()) {
                        if (earlier->second != text)
                            refuse(subject, QStringLiteral("an earlier file translates it differently"));
                        continue;
                    }
                    planned.emplace(m.id, text);
                    const TextStore store = catalogue.store(*slot);
                    // Grouped by database because each one is written in a single call; within it
                    // the changes keep the order of the files.
                    byDatabase[store.database].push_back({{store, text}, subject, location, !current.has_value()});
                }
        }
    }

    int written = 0;
    for (const auto& [database, changes] : byDatabase) {
        const QString where = QDir(root).relativeFilePath(database);
        // Also tested in a dry run, so that the dry run counts the same refusals a real import
        // would for such a database. All its changes are refused together.
        if (db::FileDatabaseEngine::detect(database) == db::FileDatabaseEngine::Format::Access) {
            refused += static_cast<int>(changes.size());
            say(QStringLiteral("refused: %1 translations for %2, an Access database, which tavro-check reads but "
                               "does not write: put a SQLite copy under the same name in its place (mdb-schema FILE "
                               "sqlite and mdb-export -I sqlite FILE TABLE, piped into sqlite3; see docs/authoring.md) "
                               "and import again.")
                    .arg(changes.size())
                    .arg(where));
            continue;
        }
        for (const Planned& p : changes)
            say(QStringLiteral("%1 %2: %3 (%4): \"%5\"")
                    .arg(request.dryRun ? QStringLiteral("would write") : QStringLiteral("write"), p.location, p.what,
                         p.added ? QStringLiteral("new") : QStringLiteral("changed"), excerpt(p.change.text)));
        if (request.dryRun) {
            // Counted as if written; the closing line then says "would be written".
            written += static_cast<int>(changes.size());
            continue;
        }
        std::vector<TextChange> texts;
        for (const Planned& p : changes)
            texts.push_back(p.change);
        try {
            // writeTexts() puts in all changes of a database or none. If 12 texts go into one
            // database and the next fails with 3, the 12 stay, the 3 count as refused and the loop
            // goes on.
            writeTexts(database, root, texts);
            written += static_cast<int>(texts.size());
        } catch (const Failure& f) {
            refused += static_cast<int>(texts.size());
            say(QStringLiteral("not written: %1: %2.").arg(where, f.description()));
        }
    }
    for (const QString& page : pagesToWrite)
        say(QStringLiteral("page still to write: %1").arg(page));
    say(QStringLiteral("%1 translations %2, %3 unchanged, %4 unfinished, %5 refused")
            .arg(written)
            .arg(request.dryRun ? QStringLiteral("would be written") : QStringLiteral("written"))
            .arg(unchanged)
            .arg(unfinished)
            .arg(refused));
    // Nothing was changed, so the check after the import is left out.
    if (request.dryRun)
        return refused > 0 ? 1 : 0;

    // The first survey was taken before the writing, so the check gets a new one that sees the new
    // texts.
    InstallationSurvey survey(request.root);
    Report report;
    checkInstallation(survey, request.check, report);
    std::fputs(report.toText().toUtf8().constData(), stdout);  // printable finding by finding
    // Errors found by the check give 1 even when every text was written.
    return refused > 0 || report.hasErrors() ? 1 : 0;
}

}  // namespace tavro::check
