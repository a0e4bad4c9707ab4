// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The export for translators: one TS file per target language.
#include "apps/check/translations.h"

#include "apps/check/console.h"
#include "apps/check/translation_catalogue.h"
#include "apps/check/ts_file.h"
#include "platform/qt/qt_header.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QLocale>
#include <QSaveFile>

#include <cstdio>

namespace tavro::check {

namespace {

// The locale name the translators' tools know a language by ("de", "ar"), if it has one.
QString localeName(std::int32_t language)
{
    // A language with no locale of its own comes back as the C locale, and its name is left empty
    // rather than written into the TS file as a language called "C".
    const QLocale locale = qt::localeOfLanguage(language);
    return locale.language() == QLocale::C ? QString() : QLocale::languageToCode(locale.language());
}

// A file name from the language's name where that is a plain word, else from its number.
QString fileNameFor(const Language& language)
{
    // The name is read from the installation, so anything but ASCII letters, digits, underscore
    // and hyphen makes the number stand in. A language named "Chinese (PRC)" with number 2052
    // gives "2052.ts", while "German" gives "German.ts".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return (plain.match(language.name).hasMatch() ? language.name : QString::number(language.number)) +
           QStringLiteral(".ts");
}

// QSaveFile writes to a temporary file and puts it in place only in commit(). If opening, writing
// or committing fails, an earlier file at this path keeps its content.
void save(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(PathFileAccessError, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

}  // namespace

int exportTranslations(const TranslationExport& request, const std::function<int(const QString&)>& usageError)
{
    InstallationSurvey survey(request.root);
    // read() needs a report to put its findings in; the export shows none of them and goes on with
    // what the survey found.
    Report ignored;
    survey.read(ignored);
    const Language* source = survey.language(request.source);
    if (!source)
        return usageError(QStringLiteral("Languages.mdb names no language %1").arg(request.source));
    std::vector<Language> targets;
    // Every requested name is resolved before the output folder is made, so a wrong one ends the
    // export with nothing written.
    for (const QString& name : request.targets) {
        const Language* target = survey.language(name);
        if (!target)
            return usageError(QStringLiteral("Languages.mdb names no language %1").arg(name));
        if (target->number == source->number)
            return usageError(QStringLiteral("%1 is the source language").arg(name));
        targets.push_back(*target);
    }
    // No requested target means every language of the installation except the source.
    if (request.targets.isEmpty())
        for (const Language& l : survey.languages)
            if (l.number != source->number)
                targets.push_back(l);
    if (!QDir().mkpath(request.output))
        throw Failure(PathFileAccessError, QStringLiteral("cannot make the folder %1").arg(request.output));

    TranslationCatalogue catalogue(survey, request.fontFamily);
    for (const Language& target : targets) {
        TsFile ts{localeName(target.number), localeName(source->number), {}};
        int fresh = 0, total = 0;
        QStringList missingPages;
        for (const TextSlot& slot : catalogue.textsFor(source->number, target.number)) {
            // The slot carries the target language; the same slot with only the language exchanged
            // finds the source text.
            TextSlot inSource = slot;
            inSource.language = source->number;
            const QString sourceText = catalogue.value(inSource).value_or(QString());
            const std::optional<QString> existing = catalogue.value(slot);
            TsMessage m;
            m.id = idOfSlot(slot);
            m.source = textForTranslation(sourceText);
            m.comment = catalogue.label(slot);
            m.extraComment = catalogue.limits(slot, source->number, sourceText);
            // A text that exists but is empty counts as untranslated, just like one that does not
            // exist, and adds to the number still to translate.
            m.finished = existing && !existing->isEmpty();
            if (m.finished)
                m.translation = textForTranslation(*existing);
            if (slot.what == TranslatedText::PageTitle)
                missingPages << catalogue.missingPage(slot);
            ++total;
            fresh += m.finished ? 0 : 1;
            const QString context = catalogue.context(slot);
            // Only neighbouring slots share a context: names A, A, B give two contexts, but A, B,
            // A would give three. The grouping therefore relies on the order textsFor() returns.
            if (ts.contexts.empty() || ts.contexts.back().name != context)
                ts.contexts.push_back({context, {}});
            ts.contexts.back().messages.push_back(std::move(m));
        }
        const QString path = QDir(request.output).filePath(fileNameFor(target));
        save(path, writeTs(ts));
        // The language's name and the pages' names come from the installation.
        say(QStringLiteral("%1: %2 texts from %3, %4 of them to translate")
                .arg(path)
                .arg(total)
                .arg(source->name)
                .arg(fresh));
        for (const QString& page : missingPages)
            say(QStringLiteral("    missing page: ") + page);
    }
    return 0;
}

}  // namespace tavro::check
