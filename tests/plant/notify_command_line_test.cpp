// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-notify's command line, as an operator or a service manager calls the program.
#include "tests/plant/child_process.h"
#include "tests/plant/smtp_sink.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tavro::testing {
namespace {

// Starts the real tavro-notify as a child process and judges it by its exit code and by what it
// prints on one stream. runNotify does this for runs that end by themselves, and writeFile puts
// the configuration such a run reads into the test's own directory. The exit codes expected are 0
// for success, 1 for an unusable configuration or a test message that was not sent, and 2 for a
// wrong command line. The last test keeps the gateway running instead and listens to what it
// reports on a datagram socket.
struct Finished {
    int exitCode;
    QString output;  // of the one stream asked for
};

// Reading one stream also proves where a line was written: text that went to the other stream is
// discarded and the expectation on it fails.
enum class Stream { Output, Error };

// Runs tavro-notify through a shell that keeps only one of its streams.
Finished runNotify(const QStringList& arguments, Stream stream)
{
    // Declared before the child process, so it is destroyed after it: the directory with the log
    // outlives the process object that uses it.
    QTemporaryDir dir;
    // The shell applies redirections from left to right. For Stream::Error, 2>&1 first points
    // standard error at the place standard output still has, and only then does standard output go
    // to /dev/null; in the reverse order both would be lost. exec replaces the shell, so the exit
    // code is the program's own.
    const QString keep = stream == Stream::Output ? QStringLiteral("exec \"$0\" \"$@\" 2>/dev/null")
                                                  : QStringLiteral("exec \"$0\" \"$@\" 2>&1 >/dev/null");
    // After -c and the script, sh takes the next word as $0 and the rest as $1 onwards. For
    // --config with an empty value, $0 is the program, $1 is --config and $2 is empty; the quotes
    // around $@ keep that empty argument instead of dropping it.
    ChildProcess notify(QStringLiteral("/bin/sh"),
                        QStringList{QStringLiteral("-c"), keep, QStringLiteral(TAVRO_NOTIFY)} + arguments,
                        dir.filePath(QStringLiteral("notify.log")));
    EXPECT_TRUE(notify.start());
    const int exitCode = notify.wait(20000);
    return {exitCode, notify.log()};
}

// Returns the path of the file written. The name is fixed, so a second call with the same
// directory replaces the first configuration. The file is closed when f goes out of scope, so its
// content is complete before a caller starts the program on it.
QString writeFile(const QTemporaryDir& dir, const char* json)
{
    const QString file = dir.filePath(QStringLiteral("notify.json"));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    return file;
}

TEST(NotifyCommandLine, helpListsTheOptionsAndVersionNamesTheProgramAndItsVersion)
{
    const Finished help = runNotify({QStringLiteral("--help")}, Stream::Output);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith(QLatin1String("Usage: tavro-notify [options]\n"))) << help.output.toStdString();
    for (const char* option : {"--config <FILE>", "--check-config <FILE>", "--help", "--version"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option << "\n" << help.output.toStdString();
    // The configuration's keys, the retry figures in seconds.
    for (const char* key :
         {"broker.address", "outbox", "shared_outbox.postgresql", "shared_outbox.gateway", "mail.url", "mail.from",
          "sms.url", "sms.command", "machines.D.\"Mail 1\"", "retry.first            seconds",
          "retry.max              the longest wait, in seconds", "retry.timeout          seconds"})
        EXPECT_TRUE(help.output.contains(QLatin1String(key))) << key << "\n" << help.output.toStdString();

    const Finished version = runNotify({QStringLiteral("--version")}, Stream::Output);
    EXPECT_EQ(version.exitCode, 0);
    // Only the beginning is compared, up to the opening bracket, because the Qt version that
    // follows depends on the machine.
    EXPECT_TRUE(version.output.startsWith(QStringLiteral("tavro-notify %1 (Qt ").arg(QLatin1String(TAVRO_VERSION))))
        << version.output.toStdString();
    EXPECT_EQ(version.output.count(u'\n'), 1);
}

TEST(NotifyCommandLine, aWrongCommandLineIsOneLineOnStandardErrorAndExitCodeTwo)
{
    struct Case {
        QStringList arguments;
        const char* named;
    };
    // An empty --config value must be answered like a missing option, hence the same expected text
    // for both. The test writes no notify.json: exit code 2, where a file that cannot be opened
    // gives 1, shows that the command line is judged before the file. The audit dates are given in
    // reverse, 31 March to 1 March, to reach the check of their order.
    for (const Case& c :
         {Case{{QStringLiteral("--bogus")}, "'bogus'"}, Case{{}, "--config FILE"},
          Case{{QStringLiteral("--config")}, "'--config'"},
          Case{{QStringLiteral("--config"), QString()}, "--config FILE"},
          Case{{QStringLiteral("extra"), QStringLiteral("--config"), QStringLiteral("notify.json")}, "'extra'"},
          Case{{QStringLiteral("--audit"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")},
               "--audit FROM TO goes with --config FILE"},
          Case{{QStringLiteral("--config"), QStringLiteral("notify.json"), QStringLiteral("--audit"),
                QStringLiteral("2025-03-31"), QStringLiteral("2025-03-01")},
               "FROM not after TO"},
          Case{{QStringLiteral("--config"), QStringLiteral("notify.json"), QStringLiteral("--audit"),
                QStringLiteral("2025-03-01")},
               "give --audit FROM TO"}}) {
        const Finished run = runNotify(c.arguments, Stream::Error);
        EXPECT_EQ(run.exitCode, 2) << c.named;
        EXPECT_TRUE(run.output.startsWith(QLatin1String("tavro-notify: "))) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(c.named))) << run.output.toStdString();
        // Exactly one line feed keeps the message to one line, so a usage text printed after it
        // would fail here.
        EXPECT_EQ(run.output.count(u'\n'), 1) << run.output.toStdString();
    }
}

// tavro-notify --config FILE --test RECIPIENT: one attempt through the configured channel, its
// outcome in the exit code and one line.
TEST(NotifyCommandLine, aTestMessageGoesOutThroughItsChannelAndSaysWhatBecameOfIt)
{
    struct Case {
        const char* what;
        const char* recipient;
        bool peerUp;
        int smsStatus;
        int exitCode;
        const char* line;
    };
    // Each case names the state of the peers and the expected end. With peerUp false neither sink
    // is started, so the mail finds no server. With smsStatus 400 the SMS sink is up but refuses
    // the request. The last recipient, "anna", fits no channel, so it fails although both sinks
    // run.
    for (const Case& c : {Case{"a mail, to a named recipient", "anna@plant.test", true, 200, 0, "test mail sent"},
                          Case{"an SMS", "+49 170 1", true, 200, 0, "test SMS sent"},
                          Case{"an SMS the gateway refuses", "+49 170 1", true, 400, 1, "test SMS not sent: "},
                          Case{"a mail server that is away", "anna@plant.test", false, 200, 1, "test mail not sent: "},
                          Case{"neither address nor number", "anna", true, 200, 1,
                               "the test recipient is neither one mail address (name@domain) nor a phone number"}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        SmtpSink smtp;
        HttpSink sms(c.smsStatus);
        if (c.peerUp) {
            ASSERT_TRUE(smtp.start());
            ASSERT_TRUE(sms.start());
        }
        // The %1 and %2 are the sinks' own addresses, so the configuration can be written only
        // once they exist. The timeout of 5 seconds keeps an attempt that gets no answer well
        // short of the time runNotify waits.
        const QString config =
            QStringLiteral(R"({"outbox": "outbox.sqlite", "mail": {"url": "%1", "from": "panels@plant.test"},
                "sms": {"url": "%2"}, "retry": {"timeout": 5},
                "machines": {"M1": {"Mail 1": [{"to": "anna@plant.test", "name": "Anna Berg"}]}}})")
                .arg(smtp.url(), sms.url());
        const QString file = writeFile(dir, config.toUtf8().constData());
        // Success is reported on standard output and failure on standard error, so the stream to
        // read follows from the expected exit code.
        const Finished run =
            runNotify({QStringLiteral("--config"), file, QStringLiteral("--test"), QString::fromUtf8(c.recipient)},
                      c.exitCode == 0 ? Stream::Output : Stream::Error);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.output.startsWith(QStringLiteral("tavro-notify: ") + QString::fromUtf8(c.line)))
            << run.output.toStdString();
        EXPECT_EQ(run.output.count(u'\n'), 1) << run.output.toStdString();
        // The line never names the recipient.
        EXPECT_FALSE(run.output.contains(QString::fromUtf8(c.recipient))) << run.output.toStdString();
        const bool mail = QString::fromUtf8(c.recipient).contains(u'@');
        if (c.exitCode == 0 && mail) {
            // An assertion that ends the test, since front() on an empty list is undefined. The
            // count also shows that the message was sent once and not repeated.
            ASSERT_EQ(smtp.mails().size(), 1u);
            EXPECT_TRUE(smtp.mails().front().recipients.join(u' ').contains(QLatin1String("anna@plant.test")));
            EXPECT_TRUE(smtp.mails().front().body().contains(QLatin1String("for Anna Berg")))
                << smtp.mails().front().body().toStdString();
        } else if (c.exitCode == 0) {
            ASSERT_EQ(sms.requests().size(), 1u);
            EXPECT_TRUE(sms.requests().front().body.contains("tavro-notify test message"));
        }
        // Nothing is kept: a test is no request.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("outbox.sqlite"))));
    }
    // Without --config the mistake is in the command line itself, so the code is 2 and not the 1
    // of an attempt that failed.
    const Finished alone = runNotify({QStringLiteral("--test"), QStringLiteral("anna@plant.test")}, Stream::Error);
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_TRUE(alone.output.contains(QLatin1String("--test RECIPIENT goes with --config FILE")))
        << alone.output.toStdString();
}

TEST(NotifyCommandLine, anUnusableConfigurationFileIsNamedAndExitCodeOne)
{
    QTemporaryDir dir;
    // Only a path inside the fresh directory; no such file is created, so opening it must fail.
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    const Finished run = runNotify({QStringLiteral("--config"), missing}, Stream::Error);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, QStringLiteral("tavro-notify: cannot open the configuration file: %1\n").arg(missing));
}

TEST(NotifyCommandLine, aConfigurationWithABadRecipientIsNamedAndExitCodeOne)
{
    QTemporaryDir dir;
    // The recipient is one string that would turn into two addresses if it were put between angle
    // brackets unchecked: <b@x>, <evil2@y>. It must be refused as a whole, and before an outbox is
    // created.
    const QString file =
        writeFile(dir, R"({"outbox": "outbox.sqlite", "machines": {"M1": {"Mail 1": ["b@x>, <evil2@y"]}}})");
    const Finished run = runNotify({QStringLiteral("--config"), file}, Stream::Error);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              QStringLiteral("tavro-notify: %1: \"machines.M1.Mail 1\" item 1 is not one mail address (name@domain)\n")
                  .arg(file));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("outbox.sqlite"))));
}

// Every problem of a configuration, each named by its key, whether checked or started with.
TEST(NotifyCommandLine, everyProblemOfAConfigurationIsNamedByItsKeyAndExitCodeOne)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, R"({
        "mial": {"url": "smtp://mail.plant:25", "from": "panels@plant.test"},
        "outbox": "outbox.sqlite",
        "mail": {"url": "smtp://mail.plant:25"},
        "retry": {"first": "5 s"},
        "access": {"panels": ["line1", "line 2"]},
        "machines": {"M1": {"SMS 1": [], "Mail 1": ["shift@plant.test"]},
                     "M2": {"Mail 1": [{"to": "ann@plant.test", "name": "Ann Berg"},
                                       {"to": "ann@plant.test", "name": "Anna Berg"}],
                            "Mail 2": [{"to": "cem@plant.test", "language": "deutsch"}]},
                     "line3/M1": {"Mail 1": ["shift@plant.test"]}}})");
    // The order counts, because the output is compared as a whole. A problem added to the
    // configuration above needs its line at the place where the program reports it.
    const QStringList problems = {
        QStringLiteral("\"mial\" is not a key here (broker, outbox, shared_outbox, mail, sms, retry, rate, retention, "
                       "machines, access, timezone, rosters, acknowledgement, comment)"),
        QStringLiteral("\"mail.from\" (the sender's mail address) is missing"),
        QStringLiteral("\"retry.first\" must be a number"),
        QStringLiteral("\"access.panels\" item 2 is not a login name (1 to 64 letters, digits, \".\", \"_\" or \"-\")"),
        QStringLiteral("\"machines.M1.SMS 1\" names no recipient"),
        QStringLiteral("\"machines.M2.Mail 1\" item 2 gives its recipient another name or language than an earlier "
                       "entry of the same recipient"),
        QStringLiteral("\"machines.M2.Mail 2\" item 1 \"language\" must be a language tag (de, en-GB, ar)"),
        QStringLiteral("\"machines.line3/M1\" names the panel line3, which \"access.panels\" lacks"),
    };
    // --config must refuse the file with the same lines as --check-config, and must do so before
    // it creates the outbox.
    for (const QString& option : {QStringLiteral("--check-config"), QStringLiteral("--config")}) {
        const Finished run = runNotify({option, file}, Stream::Error);
        EXPECT_EQ(run.exitCode, 1) << option.toStdString();
        QStringList expected;
        for (const QString& problem : problems)
            expected << QStringLiteral("tavro-notify: %1: %2").arg(file, problem);
        // Equality, not a search: a missing line, an extra one or a changed order fails. The eight
        // problems give eight lines, each with the program's name and the file in front and a line
        // feed at its end.
        EXPECT_EQ(run.output, expected.join(u'\n') + u'\n') << option.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("outbox.sqlite"))));
    }
}

TEST(NotifyCommandLine, theSampleConfigurationIsSound)
{
    // Reads the sample file itself, so a change to the accepted keys that leaves the sample behind
    // fails here.
    const Finished run =
        runNotify({QStringLiteral("--check-config"), QStringLiteral(TAVRO_SAMPLE_CONFIG)}, Stream::Output);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, QStringLiteral("%1: the configuration is sound\n").arg(QLatin1String(TAVRO_SAMPLE_CONFIG)));
}

// Under systemd (Type=notify, WatchdogSec=): ready once started, alive at half the watchdog's
// interval, stopping on SIGTERM, each as one datagram on the socket NOTIFY_SOCKET names.
// A configuration that holds a password is the owner's to read: --check-config warns while
// others may read it, and is still sound.
TEST(NotifyCommandLine, aSecretThatOthersMayReadIsWarnedOf)
{
    QTemporaryDir dir;
    // Both passwords start with "pw-", so the one search at the end of the loop finds either of
    // them in the output.
    const QString file = writeFile(dir, R"({"outbox": "o.sqlite", "broker": {"username": "gw", "password": "pw-1"},
        "mail": {"url": "smtp://127.0.0.1:25", "from": "a@b.test", "password": "pw-2"}})");
    for (const bool othersRead : {true, false}) {
        // The same file is checked twice: first readable by group and others, then by its owner
        // alone. The content does not change, so the permissions alone decide about the warning.
        QFile(file).setPermissions(othersRead
                                       ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                                       : QFile::ReadOwner | QFile::WriteOwner);
        const Finished run = runNotify({QStringLiteral("--check-config"), file}, Stream::Error);
        EXPECT_EQ(run.exitCode, 0);
        // Compares whether the warning is there with whether it should be, so one expectation
        // covers both rounds: present in the first, absent in the second.
        EXPECT_EQ(run.output.contains(QStringLiteral("tavro-notify: warning: %1: holds secrets (broker.password, "
                                                     "mail.password) and other users may read it")
                                          .arg(file)),
                  othersRead)
            << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QLatin1String("pw-")));
    }
}

TEST(NotifyCommandLine, underAServiceManagerTheGatewaySaysReadyThenAliveThenStopping)
{
    QTemporaryDir dir;
    // The test starts no broker for this address, so READY=1 is expected without a connection to
    // one.
    const QString file = writeFile(dir, R"({"outbox": "outbox.sqlite", "broker": {"address": "127.0.0.1:1"}})");
    const QByteArray socketPath = dir.filePath(QStringLiteral("notify.sock")).toLocal8Bit();
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A strict less-than leaves room for the terminating zero, which the copy below takes along
    // with its size() + 1.
    ASSERT_LT(static_cast<std::size_t>(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), socketPath.size() + 1);
    // The socket must be bound before the program starts; a READY=1 sent earlier would have no
    // receiver.
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const auto receive = [fd] {
        pollfd ready{fd, POLLIN, 0};
        char message[256];
        // Waits at most 10 seconds for one datagram. A timeout or an error gives an empty array,
        // which equals none of the expected messages, so a silent gateway fails the test instead
        // of blocking it.
        const ssize_t n = poll(&ready, 1, 10000) == 1 ? recv(fd, message, sizeof message, 0) : 0;
        return QByteArray(message, n > 0 ? static_cast<qsizetype>(n) : 0);
    };
    // A watchdog interval of 200000 microseconds is 200 ms, so a sign of life is due about every
    // 100 ms. Through exec the program takes over the shell's process, so stopping the child
    // reaches the gateway itself and not a shell in front of it.
    ChildProcess notify(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("NOTIFY_SOCKET=\"$1\" WATCHDOG_USEC=200000 exec \"$0\" --config \"$2\""),
                         QStringLiteral(TAVRO_NOTIFY), QString::fromLocal8Bit(socketPath), file},
                        dir.filePath(QStringLiteral("notify.log")));
    ASSERT_TRUE(notify.start());
    EXPECT_EQ(receive(), "READY=1") << notify.log().toStdString();
    EXPECT_EQ(receive(), "WATCHDOG=1");
    EXPECT_EQ(receive(), "WATCHDOG=1");
    notify.stop();
    QByteArray last = receive();
    // Signs of life sent before the stop took effect may still be queued ahead of the last
    // message. The loop skips them and ends at any other message, or at the empty one that a
    // timeout gives.
    while (last == "WATCHDOG=1")
        last = receive();
    EXPECT_EQ(last, "STOPPING=1") << notify.log().toStdString();
    close(fd);
}

}  // namespace
}  // namespace tavro::testing
