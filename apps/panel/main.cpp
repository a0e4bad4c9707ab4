// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-panel: the panel application around the Help control, in a window or headless; or a form
// made in Qt Designer with its controls live.
#include "src/shared/failure.h"
#include "apps/panel/host_options.h"
#include "apps/panel/program_output.h"
#include "apps/panel/installation_tool.h"
#include "apps/panel/module_tool.h"
#include "apps/panel/panel_broker.h"
#include "apps/panel/panel_host.h"
#include "apps/panel/scenario.h"
#include "apps/panel/screenshot_writer.h"
#include "apps/panel/standard_input_lines.h"
#include "src/shared/headless_screens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <optional>
#include <tuple>
#include <vector>

using namespace tavro;
using namespace tavro::panel;

namespace {

int usageError(const QString& message)
{
    report(message + QStringLiteral("\nTry 'tavro-panel --help' for more information."));
    return ExitUsage;
}

int runtimeFailure(const QString& message)
{
    report(message);
    return ExitFailure;
}

// Qt ends the process with abort() when its platform plugin cannot connect to a display. While
// the application object is made, Qt's messages are held back; a fatal one becomes one line and
// the exit code of a run-time failure, the others are passed on once the display is open.
struct StartupMessages {
    static inline QtMessageHandler previous = nullptr;
    static inline std::vector<std::tuple<QtMsgType, QByteArray, QString>> held;

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtFatalMsg) {
            QString reason = message.section(u'\n', 0, 0);
            for (const auto& [t, category, text] : held)
                if (category.startsWith("qt.qpa")) {
                    reason = text;  // the platform plugin's own first word on it
                    break;
                }
            const QString display = qEnvironmentVariable("DISPLAY", qEnvironmentVariable("WAYLAND_DISPLAY"));
            report(QStringLiteral("cannot open the display %1 (%2); use --headless to run without one").arg(display, reason));
            std::_Exit(ExitFailure);
        }
        held.emplace_back(type, QByteArray(context.category), message);
    }
    StartupMessages() { previous = qInstallMessageHandler(hold); }
    ~StartupMessages()
    {
        qInstallMessageHandler(previous);
        for (const auto& [type, category, text] : held) {
            const QMessageLogContext context(nullptr, 0, nullptr, category.constData());
            qt_message_output(type, context, text);
        }
        held.clear();
    }
};

// The final screenshot and dump of a headless run wait for the page within a limit.
constexpr int pageLoadLimitMs = 20000;

void waitForPage(PanelHost& host)
{
    if (host.diagnostics() && host.diagnostics()->WaitForPage(pageLoadLimitMs) != com::S_OK)
        report(QStringLiteral("the page has not finished loading and painting after %1 s").arg(pageLoadLimitMs / 1000));
}

// Runs the event loop for ms.
void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

QString counted(int n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// Runs a scenario's steps on a created and shown help screen. A key operation that closes the
// help ends the scenario after its step.
void runSteps(PanelHost& host, const Scenario& scenario, ScreenshotWriter& screenshots)
{
    com::ITavroDiagnostics& control = *host.diagnostics();
    for (const Scenario::Step& step : scenario.steps) {
        switch (step.kind) {
        case Scenario::Step::Kind::Press: control.PressFooterKey(step.number); break;
        case Scenario::Step::Kind::SMSMail: control.PressNotificationKey(step.number); break;
        case Scenario::Step::Kind::Set:
            for (auto it = step.variables.begin(); it != step.variables.end(); ++it)
                host.setVariable(it.key(), it.value());
            break;
        case Scenario::Step::Kind::Tick: {
            com::BSTR name = com::SysAllocString(reinterpret_cast<const com::OLECHAR*>(step.text.utf16()));
            control.Tick(name);
            com::SysFreeString(name);
            break;
        }
        case Scenario::Step::Kind::WaitVideo: control.WaitForVideo(step.number); break;
        case Scenario::Step::Kind::WaitVideoPicture: control.WaitForVideoPicture(step.number); break;
        case Scenario::Step::Kind::WaitMs: runEventsFor(step.number); break;
        case Scenario::Step::Kind::Screenshot:
            QCoreApplication::processEvents();
            screenshots.save(*host.shownWidget(), step.text);
            break;
        }
        QCoreApplication::processEvents();
        if (host.closeRequested())
            break;
    }
}

// One run of the panel: the help (or the form) in its window until it is closed, or headless:
// the scenario, the page's wait, the screenshot and the dump. The screenshots may still be
// being written when it returns.
int runPanel(QApplication& app, const HostOptions& options, ScreenshotWriter& screenshots)
{
    std::optional<Scenario> scenario;
    if (!options.scenario.isEmpty()) {
        auto [loaded, why] = loadScenario(options.scenario);
        if (!loaded)
            return usageError(why);
        scenario = *loaded;
    }

    try {
        PanelHost host(options);
        if (scenario)
            for (auto it = scenario->set.begin(); it != scenario->set.end(); ++it)
                host.setVariable(it.key(), it.value());
        if (options.form.isEmpty()) {
            host.createHelp();
            if (!host.helpWidget() || !host.diagnostics())
                return runtimeFailure(
                    QStringLiteral("the Help control of the registered module has no window to show"));
        } else {
            host.createForm(options.form);
            if (scenario && !host.diagnostics())
                return runtimeFailure(
                    QStringLiteral("the form %1 has no Help control for the scenario's steps").arg(options.form));
        }
        QWidget& shown = *host.shownWidget();

        if (!options.headless) {
            host.onClose = [&] { app.quit(); };
            host.showHelp();
            const int status = app.exec();
            if (!options.dump.isEmpty()) {
                QFile out(options.dump);
                if (out.open(QIODevice::WriteOnly))
                    out.write(QJsonDocument(host.dump()).toJson());
            }
            host.destroyHelp();
            return status;
        }

        // Headless: the same widgets, shown offscreen.
        host.showHelp();
        QCoreApplication::processEvents();
        int status = ExitDone;
        if (scenario)
            runSteps(host, *scenario, screenshots);
        QCoreApplication::processEvents();
        if (!host.closeRequested())
            waitForPage(host);
        if (!options.screenshot.isEmpty())
            screenshots.save(shown, options.screenshot);
        if (!options.dump.isEmpty()) {
            QFile out(options.dump);
            if (!out.open(QIODevice::WriteOnly)) {
                report(QStringLiteral("cannot write dump %1").arg(options.dump));
                status = ExitFailure;
            } else {
                out.write(QJsonDocument(host.dump()).toJson());
            }
        }
        // A fault the help-text database does not define shows its heading's key over an empty
        // text: said here, and a failure of a strict run.
        const QJsonObject described = host.dump();
        const bool undefined = described.value(QLatin1String("topic"))[QLatin1String("definition")] == false;
        if (undefined) {
            const QJsonObject state = described.value(QLatin1String("state")).toObject();
            report(QStringLiteral("%1 %2 of machine %3 has no definition in the help-text database, so the help shows "
                                  "no text")
                       .arg(state.value(QLatin1String("Fehlerart")).toInt() == 1 ? QStringLiteral("alarm")
                                                                                  : QStringLiteral("warning"))
                       .arg(state.value(QLatin1String("Fehlernummer")).toInt())
                       .arg(state.value(QLatin1String("MaschinenBezeichnung")).toString()));
        }
        host.destroyHelp();
        // Termination may report too, so the count comes last.
        const int failures = host.failureCount(), messages = host.messageCount();
        report(QStringLiteral("%1 reported, %2 shown")
                   .arg(counted(failures, "failure", "failures"), counted(messages, "message", "messages")));
        if (options.strict && (failures > 0 || messages > 0 || undefined))
            status = ExitFailure;
        return status;
    } catch (const Failure& f) {
        return runtimeFailure(f.description());
    }
}

// A whole run: its exit code counts the screenshots written.
int runPanel(QApplication& app, const HostOptions& options)
{
    ScreenshotWriter screenshots;
    const int status = runPanel(app, options, screenshots);
    return screenshots.written() ? status : ExitFailure;
}

// A screen of --screens: the options of one headless run as a JSON array of texts.
int runScreen(QApplication& app, const QByteArray& line, ScreenshotWriter& screenshots)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    const QJsonArray items = doc.array();
    QStringList arguments;
    for (const QJsonValue& v : items)
        if (v.isString())
            arguments << v.toString();
    if (error.error != QJsonParseError::NoError || !doc.isArray() || arguments.size() != items.size())
        return usageError(QStringLiteral("a screen is one line, a JSON array of the options of a headless run: %1")
                              .arg(QString::fromUtf8(line.left(200))));
    CommandLine screen = parseCommandLine(arguments);
    if (screen.outcome == CommandLine::Outcome::UsageError)
        return usageError(screen.text);
    if (screen.outcome != CommandLine::Outcome::Run || screen.options.screens ||
        screen.options.moduleAction != HostOptions::ModuleAction::None || !screen.options.publishVariables.isEmpty())
        return usageError(
            QStringLiteral("a screen shows the help headless and does nothing else: %1").arg(arguments.join(u' ')));
    screen.options.headless = true;
    return runPanel(app, screen.options, screenshots);
}

// --screens: headless runs in turn in this one process, as long as standard input gives them;
// after each, once its screenshots are written, the line that says it is done and its exit
// code. A screen that is there already is run while the last one's screenshots are written.
int runScreens(QApplication& app)
{
    struct Screen {
        int status = ExitDone;
        ScreenshotWriter screenshots;
    };
    std::deque<Screen> screens;
    // The screens done so far, in turn; with wait, every one.
    const auto reportDone = [&](bool wait) {
        while (!screens.empty() && (wait || screens.front().screenshots.finished())) {
            const int status = screens.front().screenshots.written() ? screens.front().status : ExitFailure;
            screens.pop_front();
            std::fprintf(stderr, "%s%d\n", headless::screenDoneLine, status);
            std::fflush(stderr);
        }
    };
    StandardInputLines input;
    for (;;) {
        // The line that says a screen is done may be what the next screen waits for.
        if (!input.ready())
            reportDone(true);
        const std::optional<std::string> line = input.next();
        if (!line)
            break;
        if (line->empty())
            continue;
        Screen& screen = screens.emplace_back();
        screen.status = runScreen(app, QByteArray::fromStdString(*line), screen.screenshots);
        // What the screen let go of later (the page's view) goes before the next one starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reportDone(false);
    }
    reportDone(true);
    return ExitDone;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int status = runInstallationTool(argc, argv); status >= 0)
        return status;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.outcome) {
    case CommandLine::Outcome::UsageError: return usageError(commandLine.text);
    case CommandLine::Outcome::Help:
    case CommandLine::Outcome::Version: std::fputs(commandLine.text.toLocal8Bit().constData(), stdout); return ExitDone;
    case CommandLine::Outcome::Run: break;
    }
    const HostOptions& options = commandLine.options;
    if (options.moduleAction != HostOptions::ModuleAction::None)
        return runModuleAction(options);
    if (!options.publishVariables.isEmpty()) {
        QCoreApplication app(argc, argv);
        return publishVariables(options);
    }

    if (options.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!options.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return runtimeFailure(QStringLiteral("no display to open the help window on; use --headless"));
    if (options.headless && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Rules from QT_LOGGING_RULES and the logging configuration files come after these.
    if (options.verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("tavro.*.debug=true"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::optional<StartupMessages> startup(std::in_place);
    QApplication app(argc, argv);
    startup.reset();
    QApplication::setApplicationName(QStringLiteral("tavro-panel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavro"));

    if (options.screens)
        return runScreens(app);
    return runPanel(app, options);
}
