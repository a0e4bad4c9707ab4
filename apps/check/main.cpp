// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-check: checks an HMI installation, lists its topics, renders its atlas, and exports and
// imports its translations. It reads the installation with the system's own code; tavro-panel
// --check, --list-topics and --atlas run it.
#include "apps/check/atlas.h"
#include "apps/check/compare_command.h"
#include "apps/check/console.h"
#include "apps/check/installation_check.h"
#include "apps/check/topic_list.h"
#include "apps/check/translations.h"
#include "src/shared/failure.h"

#include <QApplication>
#include "platform/hmi/program_files.h"

#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <cstdio>

using namespace tavro;
using namespace tavro::check;

namespace {

// 1: the check found errors, an atlas screen could not be rendered, or the installation cannot
// be read at all. 3: the compared installations differ.
enum ExitCode : int { ExitClean = 0, ExitErrors = 1, ExitUsage = 2, ExitChanged = 3 };

// Returns the exit code as well as printing, so that main can leave with "return usageError(...)";
// the export also receives this function as an argument.
int usageError(const QString& message)
{
    complain(message);
    std::fputs("Run tavro-check --help for the options.\n", stderr);
    return ExitUsage;
}

// Results go to stdout as UTF-8 whatever the locale, while the progress line uses the terminal's
// local encoding. The flush hands the text over at once, so it keeps its place before messages
// that follow on stderr.
void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// One progress line on a terminal, rewritten in place, at most ten times a second.
class ProgressLine {
public:
    // The test is on stderr, where the line is drawn: with stdout redirected to a file the
    // progress still shows, and with stderr redirected no escape sequences end up in the log.
    ProgressLine() : terminal_(isatty(STDERR_FILENO) == 1) { clock_.start(); }
    // Covers the ways out of main that do not call clear() themselves, such as a usage error after
    // the survey has been read.
    ~ProgressLine() { clear(); }
    void show(const QString& text)
    {
        // The first call passes because shown_ is still false; later ones are dropped until 100 ms
        // have gone by since the last line drawn. Calls at 0, 40 and 120 ms draw the first and the
        // third. A dropped text is not kept for later, so the final count may never appear.
        if (!terminal_ || (shown_ && clock_.elapsed() < 100))
            return;
        clock_.restart();
        shown_ = true;
        // The carriage return goes back to the first column and the escape sequence erases to the
        // end of the line, so a shorter text leaves no rest of a longer one. No newline follows,
        // which is why other output has to call clear() first.
        std::fprintf(stderr, "\r\033[K%s", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    void clear()
    {
        if (terminal_ && shown_)
            std::fputs("\r\033[K", stderr);
        // Lets the next show() draw at once instead of waiting out the 100 ms, and makes a second
        // clear() do nothing.
        shown_ = false;
    }

private:
    bool terminal_;
    bool shown_ = false;
    QElapsedTimer clock_;
};

// Reads a comma-separated list, keeping its order and duplicates: "1280, 800" gives 1280 and 800,
// and empty items as in "1280,,800" are skipped. False means an item is no integer or nothing was
// left. After a bad item, out still holds the numbers before it, so callers must not use it then.
bool parseNumbers(const QString& list, std::vector<int>& out)
{
    // The list given replaces what the caller's vector held, such as default values, and does not
    // add to it.
    out.clear();
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok)
            return false;
        out.push_back(n);
    }
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    // The check opens videos and measures texts without a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen when QApplication is constructed, so the variable has to be
    // set before this line. A value from the user's environment wins over "offscreen".
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavro-check"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRO_VERSION));
    // The check says what it finds in its own words; the controls' code it reads the
    // installation with would log each failure it meets once more. QT_LOGGING_RULES still
    // turns them on.
    QLoggingCategory::setFilterRules(QStringLiteral("tavro.*.warning=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Checks an HMI installation, lists its topics, renders its atlas, and exports and "
                       "imports its translations."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("Checks the installation; exits 1 when it finds an error."));
    const QCommandLineOption listTopics(QStringLiteral("list-topics"),
                                        QStringLiteral("Lists every topic the installation defines."));
    const QCommandLineOption atlas(QStringLiteral("atlas"),
                                   QStringLiteral("Renders every topic to PNG files and OUT/index.html (with "
                                                  "--compare: the changed screens, old and new side by side)."),
                                   QStringLiteral("OUT"));
    const QCommandLineOption compare(
        QStringLiteral("compare"),
        QStringLiteral("Lists the topics, texts, pictures, videos, pages, INI keys and files that changed from "
                       "installation OLD to installation NEW, the argument after it; exits 3 when something did."),
        QStringLiteral("OLD"));
    // An option takes a single value, so --compare holds OLD and NEW arrives as a positional
    // argument. The further files of --import-translations arrive the same way.
    parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("With --compare: the newer installation."),
                                 QStringLiteral("[NEW]"));
    // With a default, value(root) is usable without the option while isSet(root) stays false; the
    // --compare test below relies on that difference.
    const QCommandLineOption root(QStringLiteral("root"),
                                  QStringLiteral("The HMI installation (default: the example installation)."),
                                  QStringLiteral("DIR"), hmi::exampleInstallation());
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Writes JSON instead of text (--check, --list-topics)."));
    const QCommandLineOption languages(
        QStringLiteral("languages"),
        QStringLiteral("The atlas's languages: numbers or names, separated by commas (default all)."),
        QStringLiteral("LIST"));
    const QCommandLineOption resolutions(QStringLiteral("resolutions"),
                                         QStringLiteral("Panel widths, separated by commas (default 1280,1024,800)."),
                                         QStringLiteral("LIST"));
    const QCommandLineOption jobs(QStringLiteral("jobs"),
                                  QStringLiteral("Panel processes the atlas runs at the same time (default 6)."),
                                  QStringLiteral("N"), QStringLiteral("6"));
    const QCommandLineOption font(
        QStringLiteral("font"),
        QStringLiteral("The font that stands in for fonts the machine lacks (default DejaVu Sans)."),
        QStringLiteral("FAMILY"), QStringLiteral("DejaVu Sans"));
    const QCommandLineOption exportTs(QStringLiteral("export-translations"),
                                      QStringLiteral("Writes a TS file per language for translators into OUT."),
                                      QStringLiteral("OUT"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The language translated from (export)."),
                                  QStringLiteral("LANGUAGE"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("A language translated into, once per language (export; default all)."),
                                QStringLiteral("LANGUAGE"));
    const QCommandLineOption importTs(
        QStringLiteral("import-translations"),
        QStringLiteral("Writes the finished translations of TS files into the installation, then checks it."),
        QStringLiteral("FILE..."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Shows what --import-translations would change, changing nothing."));
    for (const QCommandLineOption& o : {check, listTopics, atlas, compare, exportTs, from, to, importTs, dryRun, root,
                                        json, languages, resolutions, jobs, font})
        parser.addOption(o);
    QStringList arguments = QCoreApplication::arguments();
    // parse() only reports, where process() would print and end the program itself. That keeps the
    // exit code for bad options at ExitUsage, and is why --help and --version are handled by hand
    // below, before the test that demands a mode.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        print(parser.helpText());
        return ExitClean;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(QStringLiteral("tavro-check %1 (Qt %2)\n")
                  .arg(QCoreApplication::applicationVersion(), QString::fromLatin1(qVersion())));
        return ExitClean;
    }
    // --import-translations takes every file named after it, --compare the new installation.
    if (parser.isSet(compare) && (parser.positionalArguments().size() != 1 || parser.isSet(root)))
        return usageError(QStringLiteral("--compare takes two installations: --compare OLD NEW"));
    if (!parser.isSet(compare) && !parser.isSet(importTs) && !parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
    // Exactly one mode must be given. With --compare, --atlas is an addition and not a mode of its
    // own: "--compare OLD NEW --atlas OUT" counts 1 and passes, "--check --atlas OUT" counts 2 and
    // is refused, and no mode at all counts 0.
    const int modes = int(parser.isSet(check)) + int(parser.isSet(listTopics)) +
                      int(parser.isSet(atlas) && !parser.isSet(compare)) + int(parser.isSet(compare)) +
                      int(parser.isSet(exportTs)) + int(parser.isSet(importTs));
    if (modes != 1)
        return usageError(QStringLiteral("give one of --check, --list-topics, --atlas OUT, --compare OLD NEW, "
                                         "--export-translations OUT and --import-translations FILE..."));
    if (parser.isSet(exportTs) && !parser.isSet(from))
        return usageError(QStringLiteral("--export-translations needs --from LANGUAGE"));
    // Options that would have no effect in the chosen mode are refused, so that a mistyped command
    // does not run as something else.
    if (!parser.isSet(exportTs) && (parser.isSet(from) || parser.isSet(to)))
        return usageError(QStringLiteral("--from and --to go with --export-translations"));
    if (!parser.isSet(importTs) && parser.isSet(dryRun))
        return usageError(QStringLiteral("--dry-run goes with --import-translations"));

    CheckSettings settings;
    settings.fontFamily = parser.value(font);
    // Without the option the widths CheckSettings starts with stay in force.
    if (parser.isSet(resolutions)) {
        if (!parseNumbers(parser.value(resolutions), settings.resolutions))
            return usageError(QStringLiteral("bad value for --resolutions: %1").arg(parser.value(resolutions)));
        for (int r : settings.resolutions)
            if (r != 1280 && r != 1024 && r != 800)
                return usageError(QStringLiteral("the panel knows the widths 1280, 1024 and 800, not %1").arg(r));
    }
    // The default "6" goes through the same conversion. The value is tested in every mode, so
    // "--check --jobs 0" is a usage error too.
    bool jobsOk = false;
    const int jobCount = parser.value(jobs).toInt(&jobsOk);
    if (!jobsOk || jobCount < 1)
        return usageError(QStringLiteral("bad value for --jobs: %1").arg(parser.value(jobs)));

    ProgressLine progress;
    // Holds a reference to progress, which is declared first and so outlives the settings. A total
    // of 0 stands for a step without a count and shows its name alone.
    settings.progress = [&](const QString& step, int done, int total) {
        progress.show(total > 0 ? QStringLiteral("checking %1: %2/%3").arg(step).arg(done).arg(total)
                                : QStringLiteral("checking %1").arg(step));
    };

    AtlasSettings atlasSettings;
    atlasSettings.output = QDir(parser.value(atlas)).absolutePath();
    // Copied only after --resolutions has been parsed and tested, so the atlas and the check work
    // with the same widths.
    atlasSettings.resolutions = settings.resolutions;
    atlasSettings.jobs = jobCount;
    atlasSettings.fontFamily = settings.fontFamily;
    // The panel is taken from the folder of this executable and not from the search path, so both
    // come from the same build or installation folder.
    atlasSettings.panel = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tavro-panel"));
    atlasSettings.progress = [&](int done, int total) {
        progress.show(QStringLiteral("atlas: %1/%2 screens").arg(done).arg(total));
    };

    // A Failure thrown in any mode, also by the constructor of a survey whose folder is no
    // installation, ends in the handler below with ExitErrors. Other exceptions are not caught
    // here.
    try {
        if (parser.isSet(exportTs))
            return exportTranslations({parser.value(root), parser.value(exportTs), parser.value(from),
                                       parser.values(to), settings.fontFamily},
                                      usageError);
        // The first file is the option's value and the rest are positional: "--import-translations
        // a.ts b.ts c.ts" gives a.ts from the option, then b.ts and c.ts.
        if (parser.isSet(importTs))
            return importTranslations({parser.value(root), parser.values(importTs) + parser.positionalArguments(),
                                       parser.isSet(dryRun), settings});
        if (parser.isSet(compare)) {
            // The atlas settings are present only when --atlas was given too. The languages are
            // passed on as typed, since no survey exists here to look them up in.
            CompareCommand command{parser.value(compare), parser.positionalArguments().first(), settings,
                                   parser.isSet(atlas) ? std::optional(atlasSettings) : std::nullopt,
                                   parser.value(languages).split(u',', Qt::SkipEmptyParts)};
            const CompareOutcome outcome = runCompare(command);
            progress.clear();
            if (!outcome.usageError.isEmpty())
                return usageError(outcome.usageError);
            print(outcome.out);
            for (const QString& error : outcome.errors)
                complain(error);
            // Errors outrank differences: a comparison that found changes but also met an error
            // exits 1, not 3.
            return !outcome.errors.isEmpty() ? ExitErrors : outcome.changed ? ExitChanged : ExitClean;
        }
        InstallationSurvey survey(parser.value(root));
        if (parser.isSet(listTopics)) {
            // Problems met while reading are collected here but not printed, and the exit code
            // does not depend on them; the list shows what could be read.
            Report ignored;
            survey.read(ignored);
            progress.clear();
            if (parser.isSet(json))
                print(QString::fromUtf8(QJsonDocument(topicListJson(survey)).toJson()));
            else
                print(topicListText(survey));
            return ExitClean;
        }

        // Runs over the reading of the atlas's survey, the check and the rendering; the atlas
        // summary prints it as the total.
        QElapsedTimer clock;
        clock.start();
        Report report;
        if (parser.isSet(check)) {
            // The survey is handed over as constructed; unlike the other two modes that use one,
            // main does not call read() on it.
            checkInstallation(survey, settings, report);
            progress.clear();
            if (parser.isSet(json))
                print(QString::fromUtf8(
                    QJsonDocument(QJsonObject{{QStringLiteral("findings"), report.toJson()},
                                              {QStringLiteral("errors"), report.count(Severity::Error)},
                                              {QStringLiteral("warnings"), report.count(Severity::Warning)},
                                              {QStringLiteral("notes"), report.count(Severity::Note)}})
                        .toJson()));
            else
                print(report.toText());
            return report.hasErrors() ? ExitErrors : ExitClean;
        }

        // The atlas's panel processes render on a survey of their own while the check runs.
        InstallationSurvey atlasSurvey(parser.value(root));
        // Kept apart from the report given to the check, so this second reading of the same
        // installation adds no entries to it.
        Report ignored;
        atlasSurvey.read(ignored);
        if (parser.isSet(languages))
            for (const QString& item : parser.value(languages).split(u',', Qt::SkipEmptyParts)) {
                // Matches a number or a name in any letter case. The pointer is null for an
                // unknown language, and only the number is copied from it.
                const Language* language = atlasSurvey.language(item);
                if (!language)
                    return usageError(QStringLiteral("Languages.mdb names no language %1").arg(item));
                atlasSettings.languages.push_back(language->number);
            }
        qint64 checkMs = 0;
        // The check is passed in as a function, so renderAtlas decides when it runs. It fills
        // report and checkMs through references, so both must stay alive until the call returns,
        // and checkMs is read only after that.
        const AtlasResult result = renderAtlas(atlasSurvey, report, atlasSettings, [&] {
            QElapsedTimer checkClock;
            checkClock.start();
            checkInstallation(survey, settings, report);
            checkMs = checkClock.elapsed();
        });
        progress.clear();
        for (const QString& failure : result.failures)
            complain(QStringLiteral("not rendered: ") + failure);
        // The topic count comes from the check's survey, not the atlas's. Milliseconds are divided
        // by 1000.0 to keep the fraction: 93400 prints as 93.4.
        print(QStringLiteral("atlas: %1 topics, %2 screens, %3 pictures in %4/index.html; took %5 s (check %6 s)\n")
                  .arg(survey.topics.size())
                  .arg(result.screens)
                  .arg(result.pictures)
                  .arg(atlasSettings.output)
                  .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                  .arg(checkMs / 1000.0, 0, 'f', 1));
        // Only screens that failed to render count here; what the check found does not change the
        // atlas's exit code.
        return result.failures.isEmpty() ? ExitClean : ExitErrors;
    } catch (const Failure& f) {
        progress.clear();
        complain(f.description());
        return ExitErrors;
    }
}
