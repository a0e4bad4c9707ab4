// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-notify: the notification gateway of a plant of panels.
#include "src/shared/failure.h"
#include "apps/notify/broker_access.h"
#include "apps/notify/clock.h"
#include "apps/notify/gateway.h"
#include "apps/notify/notify_logging.h"
#include "apps/notify/test_message.h"
#include "apps/notify/audit_export.h"
#include "apps/notify/outbox.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDateTime>
#include <QCoreApplication>

#include <curl/curl.h>
#include <systemd/sd-daemon.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>

using namespace tavro;

namespace {

// Turns the command line into one run: help or version text, an audit export, a broker access
// list, a configuration check, a test message, or the gateway until a stop signal comes. main
// parses first and settles the one-shot modes in a fixed order, each returning its exit code,
// before it prepares signals and starts the gateway. The test and the gateway run both put
// curl_global_init and curl_global_cleanup around the work that may transfer mail. A Failure
// thrown while a mode works is caught here and ends up as lines on standard error and a non-zero
// exit code.
enum ExitCode : int {
    ExitDone = 0,  // stopped by SIGINT or SIGTERM, --help and --version, a sound --check-config, a test sent
    ExitFailure = 1,  // the configuration, the outbox or the broker settings are unusable; a test not sent
    ExitUsage = 2,  // the command line is wrong
    ExitUnconfirmed = 3,  // a test message may have arrived: the peer had it all and never answered
};

// One line: what is wrong, and where the options are listed.
int usageError(QString message)
{
    // A parser's error text may end with a full stop, which would stand right before the semicolon
    // below: "Unknown option 'x'." becomes "Unknown option 'x'; tavro-notify --help ...". The
    // parameter is a copy, so the cut leaves the caller's text alone.
    if (message.endsWith(u'.'))
        message.chop(1);
    // The message is an argument and not the format, so a percent sign typed by the user prints as
    // it is.
    std::fprintf(stderr, "tavro-notify: %s; tavro-notify --help lists the options\n",
                 message.toLocal8Bit().constData());
    // The code is returned so that main can report and leave in a single return statement.
    return ExitUsage;
}

// Listed after the options by --help, and so in the manual page.
const char configurationHelp[] = R"(
Configuration file (JSON; an entry left out takes the default in brackets):
  broker.address         the MQTT broker, HOST[:PORT] [127.0.0.1:1883]
  broker.username, broker.password
                         the broker's login [none]
  broker.tls.ca, broker.tls.capath
                         CA file or folder: TLS to the broker [no TLS]
  broker.tls.cert, broker.tls.key
                         client certificate and its key (PEM files) [none]
  broker.keepalive       seconds between keep-alive messages, 5 to 3600 [30]
  broker.reconnect.min, broker.reconnect.max
                         seconds of back-off after a lost broker connection,
                         1 to 3600, doubling from min to max [1, 30]
  outbox                 the SQLite file of taken requests, relative to the
                         configuration file's folder (required without
                         shared_outbox)
  shared_outbox.postgresql
                         instead of outbox: the PostgreSQL database the
                         plant's gateways share, a libpq connection string
                         or URI without the password
  shared_outbox.password_file
                         the file whose first line is the database password,
                         readable by its owner only [none: libpq's own]
  shared_outbox.gateway  this gateway's name among the plant's, 1 to 64
                         letters, digits, ".", "_", "-" (required)
  shared_outbox.lease    seconds a claim on a delivery lasts unless renewed,
                         5 to 3600, at least twice retry.timeout [60]
  mail.url               the mail server, smtp://HOST:PORT or smtps://HOST:PORT
                         [no mail]
  mail.from              the sender's address, name@domain (required with
                         mail.url)
  mail.username, mail.password
                         the mail server's login [none]
  mail.starttls          true: insist on STARTTLS for smtp:// [false]
  mail.ca                CA file for the mail server's certificate [system's]
  mail.connections       connections to the mail server at once, 1 to 64, each
                         kept open between mails [8]
  sms.url                an HTTP(S) endpoint that takes {"to", "text", "id"}
                         as a JSON POST [no SMS]
  sms.token              sent as "Authorization: Bearer TOKEN" [none]
  sms.ca                 CA file for the SMS gateway's certificate [system's]
  sms.command            instead of sms.url: [program, arguments...], run
                         without a shell; {to}, {text} and {id} replaced
  sms.connections        requests to sms.url (connections, each kept open), or
                         sms.command runs, at once, 1 to 64 [8]
  retry.first            seconds to wait after the first failed attempt,
                         doubling after each further one [5]
  retry.max              the longest wait, in seconds [600]
  retry.attempts         attempts per delivery; the last fails for good [12]
  retry.timeout          seconds one attempt may take [30]
  machines.D."SMS 1", machines.D."SMS 2", machines.D."Mail 1", machines.D."Mail 2"
                         the recipients of machine D's lists: phone numbers
                         (SMS) or mail addresses (Mail), at least one each;
                         a machine "PANEL/D" applies to that panel only, as a
                         whole: a list or escalation it lacks is not taken
                         from machine D
  recipient              in any list, step or roster: an address or number,
                         or {"to": ADDRESS, "name": TEXT, "language": TAG}:
                         the name is who acknowledged on the panel, the
                         status and the page [the list and place, Mail 1 #2];
                         the language a tag (de, en-GB, ar) [none]
  machines.D.escalation  [{"after": SECONDS, "Mail": [...], "SMS": [...]} or
                         {"after": SECONDS, "roster": NAME}, ...]: step n is
                         notified "after" seconds after step n-1 (step 1
                         after the request's own list) while nobody has
                         acknowledged; needs acknowledgement.listen [none];
                         a step's "name" is what the panel's outcome says it
                         escalated to (Shift lead) [step N]
  timezone               the plant's time zone for the rosters, an IANA name
                         (Europe/Berlin) [the system's]
  rosters.NAME.shifts    [{"days": ["Mon", ...], "from": "HH:MM", "to": "HH:MM",
                         "Mail": [...], "SMS": [...]}, ...]: on duty on those
                         weekdays between those local times; "to" at or before
                         "from" runs past midnight [00:00, 24:00]
  rosters.NAME.exceptions
                         [{"date": "YYYY-MM-DD", "from", "to", "Mail", "SMS"}]:
                         replaces the shifts while it holds; naming nobody is
                         a day off
  acknowledgement.listen
                         the HTTP endpoint for acknowledgements, IP:PORT or
                         localhost:PORT [no acknowledgements]
  acknowledgement.url
                         how recipients reach it, the links' base; https://
                         on the listening port needs acknowledgement.tls
                         [http://LISTEN, https://LISTEN with tls]
  acknowledgement.tls.cert, acknowledgement.tls.key
                         certificate and key (PEM files): the endpoint
                         speaks HTTPS itself [plain HTTP]
  acknowledgement.expiry
                         seconds a link or reply code works, 60 to 2592000
                         (30 days) [86400]
  acknowledgement.webhook_token
                         the SMS gateway's inbound webhook sends it as
                         "Authorization: Bearer TOKEN" [replies refused]
  acknowledgement.connections
                         clients the endpoint holds at once, 1 to 4096; fewer
                         when the gateway may open too few files, as it keeps
                         64 descriptors and one per mail and SMS connection
                         for delivery and the broker [64]
  acknowledgement.connections_per_client
                         of those, from one address, 1 to 4096 [8]
  acknowledgement.idle_timeout
                         seconds a connection may send nothing, 1 to 3600 [10]
  acknowledgement.request_timeout
                         seconds one request may take from its first byte to
                         its last, 1 to 3600 [10]
  acknowledgement.connection_memory
                         bytes a connection has for its request line and
                         headers, 4096 to 1048576; beyond them 431 [16384]
  acknowledgement.body_limit
                         bytes of a request's body, 256 to 1048576; beyond
                         them 413, checked before the body is read [4096]
  acknowledgement.reply_misses
                         wrong reply codes in a row from one phone number
                         before its replies are refused (429), 1 to 100 [5]
  acknowledgement.lockout
                         seconds of that number's first lock-out, doubling
                         with each further one up to an hour, 1 to 3600 [60]
  rate.requests, rate.seconds
                         requests each panel may have taken: rate.requests
                         at once and as many more each rate.seconds; the rest
                         are rejected with the reason, 1 to 100000 and 1 to
                         86400 [10, 60]
  retention              days a settled request's rows (recipients, texts,
                         acknowledgement credentials) stay in the outbox
                         before they are purged, 1 to 3650 [30]
  access.panels          the panels' broker logins, each the panel's name:
                         1 to 64 letters, digits, ".", "_", "-" [the panels of
                         the "PANEL/D" machines]; with it, every such PANEL
                         must be listed
  access.feeds           the broker logins of machine feeds (a PLC gateway)
                         [none]
  access.gateways        the broker logins of the plant's other gateways, given
                         the gateway's rights in the access list: where the
                         broker binds client ids to logins (the shipped
                         settings), each gateway logs in under its own [none]
  comment                in any object: a text or a list of texts, not read
Any other key is a problem; --check-config lists every problem with its key.
)";

// Each line of a configuration's problems on standard error, as the gateway's own.
void reportProblems(const QStringList& problems)
{
    // An empty list prints nothing, so a caller need not test for it.
    for (const QString& line : problems)
        std::fprintf(stderr, "tavro-notify: %s\n", line.toLocal8Bit().constData());
}

// Waits for SIGINT or SIGTERM. Under a service manager that watches the gateway (WATCHDOG_USEC),
// tells it at half the interval that the gateway is still alive, as long as the intake and every
// delivery channel make progress: a thread that hangs for longer than the interval, or than an
// attempt may take, stops the feeding, and the service manager restarts the gateway.
void waitForStop(const sigset_t& stop, const notify::Gateway& gateway, int attemptSeconds)
{
    std::uint64_t watchdogMicroseconds = 0;
    // Zero means that no watchdog is expected of this process, a negative value that the question
    // failed; both lead to the plain wait without any feeding. The first argument 0 leaves the
    // watchdog's environment variables in place.
    if (sd_watchdog_enabled(0, &watchdogMicroseconds) <= 0) {
        int signal = 0;
        // This relies on main having blocked both signals: an unblocked SIGTERM would end the
        // process by its default action instead of returning here, and the gateway would not be
        // taken down in order.
        sigwait(&stop, &signal);
        return;
    }
    // Feeding at half the interval leaves room for a late wake-up before the service manager's
    // limit runs out.
    const std::uint64_t half = watchdogMicroseconds / 2;
    // Whole seconds and the rest are split because tv_nsec has to stay below 1000000000. A
    // watchdog of 5000000 microseconds gives half = 2500000, so 2 s and 500000 * 1000 = 500000000
    // ns; the largest rest, 999999, still fits.
    const timespec interval{static_cast<std::time_t>(half / 1000000), static_cast<long>(half % 1000000 * 1000)};
    // A delivery round waits for its slowest attempt, so a thread may be that long between beats.
    const auto longest = std::max<std::chrono::steady_clock::duration>(
        std::chrono::microseconds(watchdogMicroseconds), std::chrono::seconds(attemptSeconds + 15));
    // The threads named in the last round, kept so that a lasting stall is logged once and not at
    // every half interval.
    QStringList said;
    // A negative result is mostly the time-out, which is the moment to feed the watchdog. An
    // interrupted wait is negative too and merely brings the next check forward. A stop signal
    // returns its positive number and ends the loop.
    while (sigtimedwait(&stop, nullptr, &interval) < 0) {
        // The limit is the larger of the watchdog interval and the attempt time plus 15 s. With 30
        // s for both, a thread counts as stalled after 45 s; with a watchdog of 120 s and attempts
        // of 30 s, after 120 s.
        const QStringList stalled = gateway.stalled(longest);
        // One stalled thread is enough to withhold the feeding. This is not final: if the thread
        // moves again before the service manager acts, the next round feeds as before.
        if (stalled.isEmpty())
            sd_notify(0, "WATCHDOG=1");
        else if (stalled != said)
            qCCritical(notify::lcNotify).noquote()
                << QStringLiteral("no progress for %1 s on the %2 thread(s); the watchdog is no longer told the "
                                  "gateway is alive")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(longest).count())
                       .arg(stalled.join(QLatin1String(", ")));
        // Stored when the list is empty as well, so that a thread that recovers and stalls again
        // is logged a second time. A change in the set of stalled threads is logged too.
        said = stalled;
    }
}

}  // namespace

// tavro-notify --config FILE --test RECIPIENT: one line, on standard output when the message was
// sent, else on standard error.
int sendTest(const QString& file, const QString& recipient)
{
    // Writing to a connection the peer has closed raises SIGPIPE, which would end the process
    // before a result could be printed; ignored, it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const notify::SystemClock clock;
    // Failure is the starting value, so the catch block only has to report and both paths meet at
    // the clean-up below.
    int code = ExitFailure;
    try {
        // The configuration is read inside the try block, so an unusable file takes the same way
        // out as a failure while sending.
        const notify::TestMessageResult r = notify::sendTestMessage(notify::readGatewayConfig(file), recipient, clock);
        const bool sent = r.outcome == notify::TestMessageResult::Outcome::Sent;
        std::fprintf(sent ? stdout : stderr, "tavro-notify: %s\n", r.line.toLocal8Bit().constData());
        // An unconfirmed test has a code of its own so that a script can tell it from a plain
        // failure, where repeating the test cannot deliver the message twice. Every outcome other
        // than Sent and Unconfirmed counts as not sent.
        code = sent                                                           ? ExitDone
               : r.outcome == notify::TestMessageResult::Outcome::Unconfirmed ? ExitUnconfirmed
                                                                              : ExitFailure;
    } catch (const Failure& f) {
        // A description may hold several problems, one per line; the split gives each of them the
        // program's name in front.
        reportProblems(f.description().split(u'\n'));
    }
    // Reached after a result and after a caught Failure alike, when the objects made inside the
    // try block are already destroyed.
    curl_global_cleanup();
    return code;
}

// tavro-notify --config FILE --audit FROM TO: the outbox's audit of those days, as CSV.
int writeAudit(const QString& file, QDate from, QDate to)
{
    const notify::SystemClock clock;
    try {
        // The plant's time zone from this file serves twice: it sets where the asked days begin
        // and end, and it is handed on for the CSV.
        const notify::GatewayConfig read = notify::readGatewayConfig(file);
        const auto outbox = notify::openOutbox(read.outbox, clock);
        // The bounds are local midnight of FROM and local midnight of the day after TO, so equal
        // dates give one whole day. The day is added to the date, not 86400 seconds to the time,
        // so a day on which the clocks go forward spans 23 hours and still ends at midnight.
        const auto events = outbox->audit(QDateTime(from, QTime(0, 0), read.zone).toMSecsSinceEpoch(),
                                          QDateTime(to.addDays(1), QTime(0, 0), read.zone).toMSecsSinceEpoch());
        // The table is complete in memory before the first byte is written, so a Failure in the
        // configuration or the outbox leaves standard output empty.
        const QByteArray csv = notify::auditCsv(events, read.zone);
        // Written by length rather than as a C string, so the output does not depend on a
        // terminating zero byte.
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
        return std::fflush(stdout) == 0 ? ExitDone : ExitFailure;
    } catch (const Failure& f) {
        reportProblems(f.description().split(u'\n'));
        return ExitFailure;
    }
}

// The order of the checks is the precedence of the options: help, version and audit come first,
// then stray arguments and clashing options are refused, then come access list, check, test and
// gateway. For example, --help together with --config prints the help and starts nothing.
int main(int argc, char** argv)
{
    // Built by hand because QCoreApplication::arguments() needs an application object. The
    // program's name stays in front, as the parser skips the first entry.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Takes the notification requests of every panel on the broker, keeps them in an outbox\n"
                       "and sends them as e-mail (SMTP) and SMS. Broker, outbox, mail server, SMS gateway and\n"
                       "recipients come from the configuration file."));
    // The option is kept because parse(), unlike process(), does not act on help or version by
    // itself; main asks for both further down.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The value name makes the option take a value, so a bare --config at the end is a parse
    // error. An empty value, as in --config=, passes the parser and is refused later.
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("The gateway's configuration file (JSON): broker, outbox, mail "
                                                   "server, SMS gateway, retry, recipients."),
                                    QStringLiteral("FILE"));
    parser.addOption(config);
    const QCommandLineOption checkConfig(QStringLiteral("check-config"),
                                         QStringLiteral("Checks the configuration file and lists every problem it has "
                                                        "with its key, without starting the gateway."),
                                         QStringLiteral("FILE"));
    parser.addOption(checkConfig);
    const QCommandLineOption printAcl(QStringLiteral("print-acl"),
                                      QStringLiteral("Prints the broker's access list (mosquitto's acl_file) for the "
                                                     "gateway, panels and machine feeds of the configuration file."),
                                      QStringLiteral("FILE"));
    parser.addOption(printAcl);
    const QCommandLineOption testMessage(
        QStringLiteral("test"),
        QStringLiteral("With --config FILE: sends one test message to a mail address or phone number through the "
                       "configured mail server or SMS gateway, and exits (0 sent, 1 not sent, 3 may have arrived)."),
        QStringLiteral("RECIPIENT"));
    parser.addOption(testMessage);
    // An option takes one value, so FROM is the value of --audit and TO arrives as a positional
    // argument.
    const QCommandLineOption audit(
        QStringLiteral("audit"),
        QStringLiteral("With --config FILE and a last argument TO: writes every request, delivery outcome, "
                       "escalation and acknowledgement from the day FROM to the day TO (YYYY-MM-DD, both "
                       "included, in the plant's time zone) as CSV to standard output."),
        QStringLiteral("FROM"));
    parser.addOption(audit);
    // Parsed without an application object: none runs while the gateway does, so that no
    // thread starts before the stop signals are blocked below.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // --help-all is asked for by name: addHelpOption registers it as well, but the option it
    // returned stands for -h and --help only.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Qt's help text names the program through the application object.
        int helpArgc = 1;
        // A writable array, since the application takes char** and not string literals. Count and
        // array must live as long as the application object, which keeps referring to them.
        char name[] = "tavro-notify";
        char* helpArgv[] = {name, nullptr};
        const QCoreApplication application(helpArgc, helpArgv);
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        // The text begins with a line break, which sets it off from the option list above it.
        std::fputs(configurationHelp, stdout);
        return ExitDone;
    }
    if (parser.isSet(version)) {
        // qVersion() names the Qt library loaded at run time, which may differ from the one the
        // program was built against.
        std::printf("tavro-notify %s (Qt %s)\n", TAVRO_VERSION, qVersion());
        return ExitDone;
    }
    // Has to come before the check for stray arguments, which would refuse TO.
    if (parser.isSet(audit)) {
        if (!parser.isSet(config) || parser.value(config).isEmpty())
            return usageError(QStringLiteral("--audit FROM TO goes with --config FILE"));
        if (parser.positionalArguments().size() != 1)
            return usageError(QStringLiteral("give --audit FROM TO, two dates (YYYY-MM-DD)"));
        // A text that is not a date of the calendar, such as 30 February, gives an invalid QDate
        // and no exception, so validity is tested below.
        const QDate from = QDate::fromString(parser.value(audit), Qt::ISODate);
        const QDate to = QDate::fromString(parser.positionalArguments().first(), Qt::ISODate);
        // Both dates are checked for validity before they are compared. Equal dates pass and ask
        // for a single day.
        if (!from.isValid() || !to.isValid() || to < from)
            return usageError(QStringLiteral("--audit FROM TO takes two dates, YYYY-MM-DD, FROM not after TO"));
        return writeAudit(parser.value(config), from, to);
    }
    // From here on no mode takes a positional argument, so the first one is named as the mistake.
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // Counts the modes given: --config with --check-config makes 2 and is refused. A count of 0
    // passes and is caught by the check for an empty --config value below.
    if (int(parser.isSet(config)) + int(parser.isSet(checkConfig)) + int(parser.isSet(printAcl)) > 1)
        return usageError(QStringLiteral("give one of --config FILE, --check-config FILE and --print-acl FILE"));
    // Also refuses --test beside --check-config or --print-acl, since after the count above
    // neither can come with --config.
    if (parser.isSet(testMessage) && !parser.isSet(config))
        return usageError(QStringLiteral("--test RECIPIENT goes with --config FILE"));
    if (parser.isSet(printAcl)) {
        const QString file = parser.value(printAcl);
        if (file.isEmpty())
            return usageError(QStringLiteral("no configuration file: give --print-acl FILE"));
        QStringList problems;
        // This overload gathers the problems in the list, so all of them can be shown at once
        // instead of the first ending the run.
        const notify::GatewayConfig read = notify::readGatewayConfig(file, problems);
        try {
            // With any problem the access list is not built, and control falls through to the
            // report and the failure code.
            if (problems.isEmpty()) {
                // The list is built in full before fputs runs, so a Failure on the way leaves no
                // partial access list on standard output.
                std::fputs(notify::brokerAccessList(read, file).toUtf8().constData(), stdout);
                return ExitDone;
            }
        } catch (const Failure& f) {
            problems << f.description();
        }
        reportProblems(problems);
        return ExitFailure;
    }
    if (parser.isSet(checkConfig)) {
        const QString checked = parser.value(checkConfig);
        if (checked.isEmpty())
            return usageError(QStringLiteral("no configuration file: give --check-config FILE"));
        QStringList problems;
        // The same gathering overload as for the access list; an empty list afterwards is what
        // counts as sound.
        const notify::GatewayConfig read = notify::readGatewayConfig(checked, problems);
        if (!problems.isEmpty()) {
            reportProblems(problems);
            return ExitFailure;
        }
        // Warnings go to standard error and leave the verdict alone: the file still counts as
        // sound and the exit code stays 0.
        for (const QString& line : notify::readableSecrets(read, checked))
            std::fprintf(stderr, "tavro-notify: warning: %s\n", line.toLocal8Bit().constData());
        std::printf("%s: the configuration is sound\n", checked.toLocal8Bit().constData());
        return ExitDone;
    }
    // An option that was not given has an empty value, so a call without any option and one with
    // --config= both end in the check below.
    const QString file = parser.value(config);
    if (file.isEmpty())
        return usageError(QStringLiteral("no configuration file: give --config FILE"));
    if (parser.isSet(testMessage)) {
        if (parser.value(testMessage).isEmpty())
            return usageError(QStringLiteral("no recipient: give --test RECIPIENT"));
        // Returns before the stop signals are blocked, so Ctrl-C still ends a running test at
        // once.
        return sendTest(file, parser.value(testMessage));
    }

    // Every thread started from here on leaves the stop signals to sigwait below.
    sigset_t stop;
    // The set has no defined content until it is emptied, so this must precede the two additions.
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // A stop signal that arrives from here on stays pending instead of ending the process; one
    // sent while the gateway is starting is picked up as soon as waitForStop waits.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // MailSender sets CURLOPT_NOSIGNAL, which keeps libcurl from handling signals itself, so a
    // mail server that closes the connection during a write must not be able to end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Done before the gateway exists. MailSender makes its handle only at its first mail, and
    // without this call that would set up libcurl's global state from whichever thread sends
    // first.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The acknowledgement endpoint's event loop runs on a thread of its own; Qt wants an
    // application object for it, which never runs an event loop here.
    int applicationArgc = 1;
    char applicationName[] = "tavro-notify";
    char* applicationArgv[] = {applicationName, nullptr};
    // Declared outside the try block that holds the gateway, so it outlives the gateway on the
    // normal way out and after a Failure.
    const QCoreApplication application(applicationArgc, applicationArgv);

    // The gateway's one clock; what the broker connection warns of (a refused login, message or
    // subscription) goes into the gateway's log like its own lines.
    const notify::SystemClock clock;
    // Set up before the configuration is read, so that the warnings about readable secrets below
    // already go through it.
    notify::logToStandardError(clock);
    try {
        notify::GatewayConfig read = notify::readGatewayConfig(file);
        // Needs the configuration intact and so has to run before it is moved into the gateway.
        // The warnings do not keep the gateway from starting.
        for (const QString& line : notify::readableSecrets(read, file))
            qCWarning(notify::lcNotify).noquote() << line;
        // Copied out first because read is moved from in the next statement, while waitForStop
        // still needs the attempt time for its stall limit.
        const int attemptSeconds = read.retry.timeoutSeconds;
        notify::Gateway gateway(std::move(read), clock);
        // Sent only once the constructor has returned: a Failure thrown there skips this line, and
        // the service manager never takes the gateway for started.
        sd_notify(0, "READY=1");
        waitForStop(stop, gateway, attemptSeconds);
        // Sent while the gateway still exists; its destructor runs at the end of this block, so
        // the service manager knows that the stop is intended while the gateway winds down.
        sd_notify(0, "STOPPING=1");
        qCInfo(notify::lcNotify).noquote() << QStringLiteral("stopping");
    } catch (const Failure& f) {
        // By the time this runs, unwinding has destroyed a gateway that was already built, so
        // nothing of it is left when libcurl is cleaned up.
        reportProblems(f.description().split(u'\n'));
        // Repeated here because this path returns early with its own code and does not reach the
        // call at the end.
        curl_global_cleanup();
        return ExitFailure;
    }
    // The gateway went with the try block, so its senders have released their handles before
    // libcurl's global state is freed.
    curl_global_cleanup();
    return ExitDone;
}
