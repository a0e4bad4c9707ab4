// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The SMS command as the gateway runs it: what it inherits from the gateway, and what its
// arguments become.
#include "apps/notify/sms_sender.h"

#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using namespace tavro::notify;

// Sends deliveries through CommandSmsSender with the probe program as the command and checks what
// reached it. smsTo() builds the delivery; runProbe() sends it and reads back the lines that the
// probe wrote into a temporary folder. The tests compare those lines, the SendResult or both. The
// probe takes its exit code from PROBE_EXIT in its environment, so the last test sets that
// variable before each run and removes it at the end.
Delivery smsTo(const QString& recipient, const QString& text)
{
    Delivery d;
    d.requestKey = QStringLiteral("k7");
    d.key = QStringLiteral("k7.2");
    d.plan = DeliveryPlan{Channel::Sms, QStringLiteral("SMS 1"), 2, recipient, text, text};
    return d;
}

// Runs the probe as the SMS command; the lines it wrote.
QStringList runProbe(const QStringList& arguments, const Delivery& delivery, SendResult* result = nullptr)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("probe.txt"));
    // The report path goes first because the probe takes its first argument as the file to write;
    // only the arguments after it come back as "arg" lines.
    CommandSmsSender sender(QStringList{QStringLiteral(TAVRO_SMS_PROBE), report} + arguments, 10);
    const SendResult r = sender.send(delivery);
    if (result)
        *result = r;
    QFile f(report);
    // Without a report the list is empty, which fails the tests that compare lines.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(SmsCommand, startsWithOnlyTheStandardDescriptorsNoBlockedSignalAndEverySignalAtItsDefault)
{
    // What the gateway holds when it runs the command: a socket without close-on-exec, as
    // libmosquitto's, its stop signals blocked for sigwait and SIGPIPE ignored.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    sigset_t stop, before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, &before);
    const auto pipeAction = ::signal(SIGPIPE, SIG_IGN);

    SendResult result;
    const QStringList lines = runProbe({}, smsTo(QStringLiteral("+4917000001"), QStringLiteral("x")), &result);

    ::signal(SIGPIPE, pipeAction);
    // The mask and the SIGPIPE action belong to the whole test process, so they are put back for
    // the tests that follow.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(result.outcome, SendResult::Outcome::Sent) << result.error.toStdString();
    // One comparison covers all three promises: an inherited socket would add a further "fd" line,
    // a blocked SIGTERM "blocked 15" and an ignored SIGPIPE "ignored 13".
    EXPECT_EQ(lines, (QStringList{QStringLiteral("fd 0"), QStringLiteral("fd 1"), QStringLiteral("fd 2")}));
}

struct PlaceholderCase {
    const char* name;
    const char* argument;
    const char* recipient;
    const char* text;
    const char* becomes;
};

class SmsPlaceholders : public ::testing::TestWithParam<PlaceholderCase> {};

TEST_P(SmsPlaceholders, areReplacedInOnePassSoThatAValueIsTakenAsWritten)
{
    const PlaceholderCase& c = GetParam();
    const QStringList lines =
        runProbe({QString::fromUtf8(c.argument)}, smsTo(QString::fromUtf8(c.recipient), QString::fromUtf8(c.text)));
    // The list must hold exactly one entry, so this also shows that a text with blanks stays a
    // single argument.
    EXPECT_EQ(lines.filter(QStringLiteral("arg ")), QStringList{QStringLiteral("arg ") + QString::fromUtf8(c.becomes)});
}

// Replacing one placeholder after another would fail the second case, where the {id} brought in by
// the text would turn into k7.2. In the last case only {id} matches, and the {tek7.2xt} around it
// is left alone.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SmsPlaceholders,
    ::testing::Values(PlaceholderCase{"eachOnce", "--to={to} --id={id} {text}", "+4917000001", "M1 Alarm:7 Chain torn",
                                      "--to=+4917000001 --id=k7.2 M1 Alarm:7 Chain torn"},
                      PlaceholderCase{"aTextHoldingAPlaceholder", "{text}", "+4917000001", "M1 Alarm:7 call {id} {to}",
                                      "M1 Alarm:7 call {id} {to}"},
                      PlaceholderCase{"aRecipientHoldingAPlaceholder", "{to}", "{text}", "secret", "{text}"},
                      PlaceholderCase{"bracesAroundAPlaceholder", "{{text}}", "+4917000001", "x", "{x}"},
                      PlaceholderCase{"aPlaceholderSplitByAnother", "{te{id}xt}", "+4917000001", "x", "{tek7.2xt}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmsCommand, itsExitCodeSaysSentFailedForGoodOrTryAgain)
{
    struct Case {
        const char* exit;
        SendResult::Outcome outcome;
    };
    for (const Case& c : {Case{"0", SendResult::Outcome::Sent}, Case{"65", SendResult::Outcome::Permanent},
                          Case{"67", SendResult::Outcome::Permanent}, Case{"75", SendResult::Outcome::Retry}}) {
        ::setenv("PROBE_EXIT", c.exit, 1);
        SendResult result;
        runProbe({}, smsTo(QStringLiteral("+4917000001"), QStringLiteral("x")), &result);
        EXPECT_EQ(result.outcome, c.outcome) << c.exit;
    }
    ::unsetenv("PROBE_EXIT");
}

}  // namespace
}  // namespace tavro::testing
