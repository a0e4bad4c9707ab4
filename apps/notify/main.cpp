// tavro-notify: the notification gateway of a plant of panels.
#include "src/shared/failure.h"
#include "apps/notify/clock.h"
#include "apps/notify/gateway.h"
#include "apps/notify/gateway_log.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <curl/curl.h>

#include <csignal>
#include <cstdio>

using namespace tavro;

namespace {

enum ExitCode : int {
    ExitDone = 0,  // stopped by SIGINT or SIGTERM, or --help and --version
    ExitFailure = 1,  // the configuration, the outbox or the broker settings are unusable
    ExitUsage = 2,  // the command line is wrong
};

// One line: what is wrong, and where the options are listed.
int usageError(QString message)
{
    if (message.endsWith(u'.'))
        message.chop(1);
    std::fprintf(stderr, "tavro-notify: %s; tavro-notify --help lists the options\n",
                 message.toLocal8Bit().constData());
    return ExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Takes the notification requests of every panel on the broker, keeps them in an outbox\n"
                       "and sends them as e-mail (SMTP) and SMS. Broker, outbox, mail server, SMS gateway and\n"
                       "recipients come from the configuration file."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("The gateway's configuration file (JSON): broker, outbox, mail "
                                                   "server, SMS gateway, retry, recipients."),
                                    QStringLiteral("FILE"));
    parser.addOption(config);
    // Parsed without an application object: none runs while the gateway does, so that no
    // thread starts before the stop signals are blocked below.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt's help text names the program through the application object.
        int helpArgc = 1;
        char name[] = "tavro-notify";
        char* helpArgv[] = {name, nullptr};
        const QCoreApplication application(helpArgc, helpArgv);
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return ExitDone;
    }
    if (parser.isSet(version)) {
        std::printf("tavro-notify %s (Qt %s)\n", TAVRO_VERSION, qVersion());
        return ExitDone;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    const QString file = parser.value(config);
    if (file.isEmpty())
        return usageError(QStringLiteral("no configuration file: give --config FILE"));

    // Every thread started from here on leaves the stop signals to sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    try {
        const notify::SystemClock clock;
        notify::Gateway gateway(notify::readGatewayConfig(file), clock);
        int signal = 0;
        sigwait(&stop, &signal);
        notify::logLine(QStringLiteral("tavro-notify: stopping"));
    } catch (const Failure& f) {
        std::fprintf(stderr, "tavro-notify: %s\n", f.description().toLocal8Bit().constData());
        curl_global_cleanup();
        return ExitFailure;
    }
    curl_global_cleanup();
    return ExitDone;
}
