// tavro-panel: the panel application around the Help control, in a window or headless.
#include "failure.h"
#include "host_options.h"
#include "panel_host.h"
#include "scenario.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

using namespace tavro;
using namespace tavro::panel;

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "tavro-panel: %s\n%s", message.toLocal8Bit().constData(), usage().toLocal8Bit().constData());
    return 2;
}

void waitFor(int ms, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !(done && done())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool saveScreenshot(QWidget& widget, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    if (widget.grab().save(path))
        return true;
    std::fprintf(stderr, "tavro-panel: cannot write screenshot %s\n", path.toLocal8Bit().constData());
    return false;
}

// Runs a scenario's steps on a created and shown help screen. A key operation that closes the
// help ends the scenario after its step.
void runSteps(PanelHost& host, const Scenario& scenario)
{
    auto& made = host.help()->made();
    for (const Scenario::Step& step : scenario.steps) {
        switch (step.kind) {
        case Scenario::Step::Kind::Press:
            if (made.footer)
                made.footer->press(static_cast<std::uint8_t>(step.number));
            break;
        case Scenario::Step::Kind::SMSMail: {
            const auto it = made.notificationKeys.find(step.number);
            if (it != made.notificationKeys.end() && it->second->button() && it->second->button()->isEnabled())
                it->second->button()->click();
            break;
        }
        case Scenario::Step::Kind::Set:
            for (auto it = step.variables.begin(); it != step.variables.end(); ++it)
                host.setVariable(it.key(), it.value());
            break;
        case Scenario::Step::Kind::Tick: {
            const auto it = made.timers.find(step.text);
            if (it != made.timers.end())
                it->second->fire();
            break;
        }
        case Scenario::Step::Kind::WaitVideo:
            waitFor(step.number, [&] { return !made.video || made.video->opened(); });
            break;
        case Scenario::Step::Kind::WaitMs:
            waitFor(step.number, nullptr);
            break;
        case Scenario::Step::Kind::Screenshot:
            QCoreApplication::processEvents();
            saveScreenshot(*host.help(), step.text);
            break;
        }
        QCoreApplication::processEvents();
        if (host.closeRequested())
            return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    auto [parsed, problem] = parseOptions(arguments);
    if (!parsed)
        return fail(problem);
    HostOptions options = *parsed;

    if (options.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!options.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return fail(QStringLiteral("no display to open the help window on; use --headless"));
    // The web engine refuses its sandbox to root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (options.headless && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavro-panel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavro"));

    std::optional<Scenario> scenario;
    if (!options.scenario.isEmpty()) {
        auto [loaded, why] = loadScenario(options.scenario);
        if (!loaded)
            return fail(why);
        scenario = *loaded;
    }

    try {
        PanelHost host(options);
        if (scenario)
            for (auto it = scenario->set.begin(); it != scenario->set.end(); ++it)
                host.setVariable(it.key(), it.value());
        host.createHelp();
        qt::HelpWidget& help = *host.help();

        if (!options.headless) {
            host.onClose = [&] { app.quit(); };
            help.show();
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
        help.show();
        QCoreApplication::processEvents();
        if (scenario)
            runSteps(host, *scenario);
        QCoreApplication::processEvents();
        int status = 0;
        if (!options.screenshot.isEmpty() && !saveScreenshot(help, options.screenshot))
            status = 1;
        if (!options.dump.isEmpty()) {
            QFile out(options.dump);
            if (!out.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "tavro-panel: cannot write dump %s\n", options.dump.toLocal8Bit().constData());
                status = 1;
            } else {
                out.write(QJsonDocument(host.dump()).toJson());
            }
        }
        host.destroyHelp();
        return status;
    } catch (const Failure& f) {
        return fail(f.description());
    }
}
