// tavro-notify: the notification gateway of a plant of panels.
#include "src/shared/failure.h"
#include "apps/notify/gateway.h"

#include <curl/curl.h>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace tavro;

namespace {

const char usage[] = "usage: tavro-notify --config FILE\n"
                     "Takes the notification requests of every panel on the broker, keeps them in an outbox\n"
                     "and sends them as e-mail (SMTP) and SMS. Broker, outbox, mail server, SMS gateway and\n"
                     "recipients come from the configuration file.\n";

}  // namespace

int main(int argc, char** argv)
{
    QString config;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            config = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tavro-notify: unknown option: %s\n%s", argv[i], usage);
            return 2;
        }
    }
    if (config.isEmpty()) {
        std::fprintf(stderr, "tavro-notify: no configuration file\n%s", usage);
        return 2;
    }

    // Every thread started from here on leaves the stop signals to sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    try {
        notify::Gateway gateway(notify::readGatewayConfig(config));
        int signal = 0;
        sigwait(&stop, &signal);
        notify::logLine(QStringLiteral("tavro-notify: stopping"));
    } catch (const Failure& f) {
        std::fprintf(stderr, "tavro-notify: %s\n", f.description().toLocal8Bit().constData());
        curl_global_cleanup();
        return 1;
    }
    curl_global_cleanup();
    return 0;
}
