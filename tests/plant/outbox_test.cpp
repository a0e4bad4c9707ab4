// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The outbox and the deliveries owed from it: taken once, kept across a reopen, sent when their
// time has come and retried with back-off, on a clock the test sets, against the test's own
// mail and SMS servers on loopback ports.
#include "apps/notify/delivery_dispatcher.h"
#include "apps/notify/mail_sender.h"
#include "apps/notify/sqlite_outbox.h"
#include "apps/notify/sms_sender.h"
#include "src/shared/failure.h"
#include "tests/plant/manual_clock.h"
#include "tests/plant/small_disk.h"
#include "tests/plant/smtp_sink.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using namespace tavro::notify;

// 2023-11-14 22:13:20 UTC: a time far from the epoch, as the system clock gives.
constexpr std::int64_t start = 1'700'000'000'000;

RequestPlan onePlan()
{
    RequestPlan p;
    p.deliveries.push_back(DeliveryPlan{Channel::Mail, QStringLiteral("Mail 1"), 1, QStringLiteral("a@b.test"),
                                        QStringLiteral("M1 Alarm:1 x"), QStringLiteral("body")});
    return p;
}

TEST(Outbox, theSameRequestSeenAgainBeforeItWasEmptiedIsTakenOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outbox.sqlite"));
    int planned = 0;
    const auto plan = [&] {
        ++planned;
        return onePlan();
    };
    const ManualClock clock(start);
    SqliteOutbox outbox(file, clock);
    const TakenRequest first = outbox.take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("11|"), {}, plan);
    const TakenRequest again = outbox.take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("11|"), {}, plan);
    EXPECT_TRUE(first.isNew);
    EXPECT_FALSE(again.isNew);
    EXPECT_EQ(first.key, again.key);
    EXPECT_EQ(planned, 1);
    // Another panel's variable of the same name is its own request.
    EXPECT_TRUE(outbox.take(QStringLiteral("P2"), QStringLiteral("v"), QStringLiteral("11|"), {}, plan).isNew);
    // Once emptied, the same text again is the operator asking again.
    outbox.markEmptied(QStringLiteral("P1"), QStringLiteral("v"));
    EXPECT_TRUE(outbox.take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("11|"), {}, plan).isNew);
    EXPECT_EQ(outbox.deliveries(QStringLiteral("pending")), 3);
}

// Recipients and texts are not kept for ever: a settled request past its retention goes with its
// deliveries; one still owed, or whose variable still holds it, stays.
TEST(Outbox, settledRequestsPastTheirRetentionArePurgedAndTheOthersKept)
{
    QTemporaryDir dir;
    ManualClock clock(start);
    SqliteOutbox outbox(dir.filePath(QStringLiteral("outbox.sqlite")), clock);
    const auto plan = [] { return onePlan(); };
    outbox.take(QStringLiteral("P1"), QStringLiteral("sent"), QStringLiteral("11|"), {}, plan);
    outbox.markEmptied(QStringLiteral("P1"), QStringLiteral("sent"));
    outbox.markSent(outbox.due(Channel::Mail, 10).front().id);
    outbox.take(QStringLiteral("P1"), QStringLiteral("owed"), QStringLiteral("11|"), {}, plan);
    outbox.markEmptied(QStringLiteral("P1"), QStringLiteral("owed"));
    outbox.take(QStringLiteral("P2"), QStringLiteral("waiting"), QStringLiteral("11|"), {}, [] {
        RequestPlan rejected;
        rejected.state = RequestPlan::State::Rejected;
        return rejected;
    });
    clock.advance(31 * 86400);
    // Taken later: within its retention.
    outbox.take(QStringLiteral("P3"), QStringLiteral("recent"), QStringLiteral("11|"), {}, [] {
        RequestPlan rejected;
        rejected.state = RequestPlan::State::Rejected;
        return rejected;
    });
    outbox.markEmptied(QStringLiteral("P3"), QStringLiteral("recent"));
    EXPECT_EQ(outbox.purgeSettled(clock.nowMs() - 30ll * 86'400'000, 100), 1);
    EXPECT_EQ(outbox.deliveries(QStringLiteral("sent")), 0);
    EXPECT_EQ(outbox.deliveries(QStringLiteral("pending")), 1);
    EXPECT_EQ(outbox.purgeSettled(clock.nowMs() - 30ll * 86'400'000, 100), 0);
}

// With the identity its writer gave, a write is known whenever it comes back: after it was seen
// emptied, after another request of the variable, after a reopen; another write of the same text
// is a request of its own, and every gateway gives the same write the same key.
TEST(Outbox, aWriteWithAnIdentityIsTheSameRequestWheneverItComesBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outbox.sqlite"));
    const ManualClock clock(start);
    const QString panel = QStringLiteral("P1"), variable = QStringLiteral("v"), text = QStringLiteral("12|Alarm:1 x");
    QString first;
    {
        SqliteOutbox outbox(file, clock);
        const TakenRequest taken = outbox.take(panel, variable, text, "write-1", onePlan);
        ASSERT_TRUE(taken.isNew);
        first = taken.key;
        EXPECT_EQ(first, requestKey(panel, variable, text, "write-1"));
        outbox.markEmptied(panel, variable);
        const TakenRequest back = outbox.take(panel, variable, text, "write-1", onePlan);
        EXPECT_FALSE(back.isNew);
        EXPECT_EQ(back.key, first);
        const TakenRequest again = outbox.take(panel, variable, text, "write-2", onePlan);
        EXPECT_TRUE(again.isNew);
        EXPECT_NE(again.key, first);
    }
    SqliteOutbox reopened(file, clock);
    EXPECT_FALSE(reopened.take(panel, variable, text, "write-1", onePlan).isNew);
    EXPECT_EQ(reopened.deliveries(QStringLiteral("pending")), 2);
    EXPECT_NE(requestKey(QStringLiteral("P2"), variable, text, "write-1"), first);
}

TEST(Outbox, takenRequestsAndRetriesSurviveAReopen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outbox.sqlite"));
    ManualClock clock(500);
    QString key;
    {
        SqliteOutbox outbox(file, clock);
        key = outbox.take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("12|Alarm:1 x"), {}, onePlan).key;
        // Due as soon as it is taken.
        EXPECT_EQ(outbox.nextDue(Channel::Mail), 500);
        EXPECT_FALSE(outbox.nextDue(Channel::Sms));
        const auto due = outbox.due(Channel::Mail, 10);
        ASSERT_EQ(due.size(), 1u);
        EXPECT_TRUE(outbox.due(Channel::Sms, 10).empty());
        outbox.markRetry(due.front().id, 1, 0, 1000, QStringLiteral("Couldn't connect to server"));
    }
    SqliteOutbox reopened(file, clock);
    EXPECT_EQ(reopened.nextDue(Channel::Mail), 1000);
    clock.set(999);
    EXPECT_TRUE(reopened.due(Channel::Mail, 10).empty());
    clock.set(2000);
    const auto due = reopened.due(Channel::Mail, 10);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due.front().requestKey, key);
    EXPECT_EQ(due.front().attempts, 1);
    EXPECT_EQ(reopened.requestState(key), QStringLiteral("pending"));
    reopened.markSent(due.front().id);
    EXPECT_EQ(reopened.requestState(key), QStringLiteral("sent"));
    EXPECT_FALSE(reopened.nextDue(Channel::Mail));
    EXPECT_FALSE(
        reopened.take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("12|Alarm:1 x"), {}, onePlan).isNew);
}

TEST(Outbox, anOutboxWrittenBeforeUnconfirmedAttemptsWereCountedIsOpenedAndKeepsItsDeliveries)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outbox.sqlite"));
    const ManualClock clock(start);
    QString key;
    {
        SqliteOutbox outbox(file, clock);
        key = outbox.take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("12|Alarm:1 x"), {}, onePlan).key;
    }
    // The deliveries table as it was: the same columns without the count.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE deliveries DROP COLUMN unconfirmed", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    SqliteOutbox reopened(file, clock);
    const auto due = reopened.due(Channel::Mail, 10);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due.front().requestKey, key);
    EXPECT_EQ(due.front().unconfirmed, 0);
}

TEST(Outbox, anUnusableFileIsAFailureNamingIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("missing/folder/outbox.sqlite"));
    const ManualClock clock(start);
    try {
        SqliteOutbox outbox(file, clock);
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(file));
    }
}

struct StatusReport {
    QString key, state, reason;
};

// The statuses among the messages a commit owes (the outcomes are retained, the statuses not).
DeliveryDispatcher::Report recordStatuses(std::vector<StatusReport>& reports)
{
    return [&reports](std::vector<OwedMessage> owed, const std::function<void()>&) {
        for (const OwedMessage& m : owed) {
            if (m.retained)
                continue;
            const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
            reports.push_back({o.value(QLatin1String("request")).toString(), o.value(QLatin1String("state")).toString(),
                               o.value(QLatin1String("reason")).toString()});
        }
    };
}

// An outbox with the dispatchers of the gateway's two delivery threads over it, the test's SMTP
// and HTTP servers behind the senders, and a clock at `start`. The SMTP server holds its port but
// refuses connections until it is started, as a mail server that is down.
struct Deliveries {
    explicit Deliveries(RetrySettings retry)
        : mail(MailSettings{smtp.url(), QStringLiteral("panels@plant.test")}, retry.timeoutSeconds, clock),
          text(SmsSettings{sms.url()}, retry.timeoutSeconds),
          mailDispatcher(outbox, mailCommits, Channel::Mail, {&mail}, retry, clock, recordReport()),
          smsDispatcher(outbox, smsCommits, Channel::Sms, {&text}, retry, clock, recordReport())
    {
    }

    DeliveryDispatcher::Report recordReport() { return recordStatuses(reports); }

    // One request of a panel for the given recipients of one list.
    QString take(Channel channel, const QString& list, const QStringList& recipients)
    {
        RequestPlan plan;
        for (qsizetype i = 0; i < recipients.size(); ++i)
            plan.deliveries.push_back(DeliveryPlan{channel, list, static_cast<int>(i + 1), recipients[i],
                                                   QStringLiteral("M1 Alarm:7 Chain torn"), QStringLiteral("body")});
        return outbox
            .take(QStringLiteral("P1"), QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>"),
                  QStringLiteral("22|Alarm:7 Chain torn"), {}, [&] { return plan; })
            .key;
    }

    // One round of both delivery threads at the clock's time: when the next delivery of either
    // is due.
    std::optional<std::int64_t> round()
    {
        const auto mails = mailDispatcher.sendDue(50, [] { return false; });
        const auto texts = smsDispatcher.sendDue(50, [] { return false; });
        if (mails && texts)
            return std::min(*mails, *texts);
        return mails ? mails : texts;
    }

    // The attempts made so far on the one pending delivery, due at the clock's time.
    int attemptsMade()
    {
        auto due = outbox.due(Channel::Mail, 10);
        for (Delivery& d : outbox.due(Channel::Sms, 10))
            due.push_back(std::move(d));
        return due.size() == 1 ? due.front().attempts : -1;
    }

    QTemporaryDir dir;
    ManualClock clock{start};
    SqliteOutbox outbox{dir.filePath(QStringLiteral("outbox.sqlite")), clock};
    // The dispatchers' commit threads' connections.
    SqliteOutbox mailCommits{dir.filePath(QStringLiteral("outbox.sqlite")), clock};
    SqliteOutbox smsCommits{dir.filePath(QStringLiteral("outbox.sqlite")), clock};
    SmtpSink smtp;
    HttpSink sms;
    MailSender mail;
    HttpSmsSender text;
    std::vector<StatusReport> reports;
    DeliveryDispatcher mailDispatcher;
    DeliveryDispatcher smsDispatcher;
};

struct BackOffCase {
    const char* name;
    RetrySettings retry;
    std::vector<std::int64_t> waitsMs;  // after failed attempt 1, 2, ...; the attempt after the last fails for good
};

class BackOff : public ::testing::TestWithParam<BackOffCase> {};

TEST_P(BackOff, eachFailedAttemptWaitsTwiceAsLongUpToTheMaximumAndTheLastAttemptFailsForGood)
{
    const BackOffCase& c = GetParam();
    ASSERT_EQ(c.waitsMs.size() + 1, static_cast<std::size_t>(c.retry.attempts));
    Deliveries d(c.retry);
    const QString key = d.take(Channel::Mail, QStringLiteral("Mail 2"), {QStringLiteral("service@plant.test")});
    std::int64_t now = start;
    for (std::size_t n = 1; n <= c.waitsMs.size(); ++n) {
        const std::int64_t due = now + c.waitsMs[n - 1];
        EXPECT_EQ(d.round(), due) << "after attempt " << n;
        // A round before that time tries nothing.
        d.clock.set(due - 1);
        EXPECT_EQ(d.round(), due) << "after attempt " << n;
        now = due;
        d.clock.set(now);
        EXPECT_EQ(d.attemptsMade(), static_cast<int>(n));
        EXPECT_TRUE(d.reports.empty());
    }
    EXPECT_FALSE(d.round());
    EXPECT_EQ(d.outbox.deliveries(QStringLiteral("failed")), 1);
    EXPECT_EQ(d.outbox.requestState(key), QStringLiteral("failed"));
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports.front().key, key);
    EXPECT_EQ(d.reports.front().state, QStringLiteral("failed"));
    EXPECT_TRUE(d.reports.front().reason.startsWith(QLatin1String("Mail 2 #1: ")))
        << d.reports.front().reason.toStdString();
    EXPECT_TRUE(d.smtp.mails().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Retry, BackOff,
    ::testing::Values(BackOffCase{"defaults",
                                  RetrySettings{},
                                  {5000, 10000, 20000, 40000, 80000, 160000, 320000, 600000, 600000, 600000, 600000}},
                      BackOffCase{"fractionsOfASecond", RetrySettings{0.2, 1, 5, 10}, {200, 400, 800, 1000}},
                      BackOffCase{"belowTheMaximum", RetrySettings{1.5, 600, 4, 10}, {1500, 3000, 6000}},
                      BackOffCase{"oneAttempt", RetrySettings{5, 600, 1, 10}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackOff, aMailServerThatComesBackGetsEachMailOnceAndNothingMoreAfterAnyWait)
{
    Deliveries d(RetrySettings{});
    const QString key = d.take(Channel::Mail, QStringLiteral("Mail 1"),
                               {QStringLiteral("shift@plant.test"), QStringLiteral("chief@plant.test")});
    EXPECT_EQ(d.round(), start + 5000);
    ASSERT_TRUE(d.smtp.start());
    d.clock.set(start + 4999);
    EXPECT_EQ(d.round(), start + 5000);
    EXPECT_TRUE(d.smtp.mails().empty());

    d.clock.set(start + 5000);
    EXPECT_FALSE(d.round());
    ASSERT_EQ(d.smtp.mails().size(), 2u);
    EXPECT_EQ(d.outbox.requestState(key), QStringLiteral("sent"));
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports.front().state, QStringLiteral("sent"));

    // Far beyond the longest back-off: a wrong retry would have sent again by now.
    d.clock.set(start + 5000 + 10 * 600 * 1000);
    EXPECT_FALSE(d.round());
    EXPECT_EQ(d.smtp.mails().size(), 2u);
    EXPECT_EQ(d.reports.size(), 1u);
}

struct LateAnswerCase {
    const char* name;
    std::chrono::milliseconds laterAnswers;  // how late the server answers after the first attempt
    const char* state;  // what the status topic says
};

class LateAnswer : public ::testing::TestWithParam<LateAnswerCase> {};

// The server stores each mail at the end of its data but answers the first one only after the
// attempt's time-out: the mail has arrived though the gateway never heard so.
TEST_P(LateAnswer, aMailStoredButAnsweredAfterTheTimeOutIsNeverReportedFailedAndEveryCopyCarriesOneMessageId)
{
    const LateAnswerCase& c = GetParam();
    Deliveries d(RetrySettings{0.2, 1, 2, 1});
    d.smtp.answerDataAfter(std::chrono::milliseconds(2500));
    ASSERT_TRUE(d.smtp.start());
    const QString key = d.take(Channel::Mail, QStringLiteral("Mail 1"), {QStringLiteral("shift@plant.test")});
    EXPECT_EQ(d.round(), start + 200);
    ASSERT_EQ(d.smtp.mails().size(), 1u);
    EXPECT_TRUE(d.reports.empty());

    d.smtp.answerDataAfter(c.laterAnswers);
    d.clock.set(start + 200);
    EXPECT_FALSE(d.round());
    EXPECT_EQ(d.outbox.requestState(key), QLatin1String(c.state));
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports.front().state, QLatin1String(c.state));
    if (d.reports.front().state == QLatin1String("unconfirmed")) {
        EXPECT_TRUE(d.reports.front().reason.startsWith(QLatin1String("Mail 1 #1: may have arrived")))
            << d.reports.front().reason.toStdString();
        EXPECT_TRUE(d.reports.front().reason.contains(key + QLatin1String(".1")));
    }
    // A copy sent again is the same mail: the receiver can tell it by its Message-ID.
    for (const SmtpSink::Mail& m : d.smtp.mails())
        EXPECT_EQ(m.header("Message-ID"), QStringLiteral("<%1.1@tavro-notify>").arg(key));
}

INSTANTIATE_TEST_SUITE_P(Mail, LateAnswer,
                         ::testing::Values(LateAnswerCase{"lateEveryTime", std::chrono::milliseconds(2500),
                                                          "unconfirmed"},
                                           LateAnswerCase{"inTimeTheSecondTime", std::chrono::milliseconds(0), "sent"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackOff, anSmsConfirmedWhileTheDiskIsFullIsRecordedOnceThereIsSpaceAndNeverSentAgain)
{
    if (!SmallDisk::possible())
        GTEST_SKIP() << "no mount namespace of its own for the test (needs CAP_SYS_ADMIN and one thread)";
    QTemporaryDir dir;
    SmallDisk disk(dir.filePath(QStringLiteral("disk")), "size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    const ManualClock clock(start);
    SqliteOutbox outbox(dir.filePath(QStringLiteral("disk/outbox.sqlite")), clock);
    SqliteOutbox commits(dir.filePath(QStringLiteral("disk/outbox.sqlite")), clock);
    HttpSink gateway;
    ASSERT_TRUE(gateway.start());
    HttpSmsSender sender(SmsSettings{gateway.url()}, 10);
    std::vector<StatusReport> reports;
    DeliveryDispatcher dispatcher(outbox, commits, Channel::Sms, {&sender}, RetrySettings{}, clock,
                                  recordStatuses(reports));
    RequestPlan plan;
    plan.deliveries.push_back(DeliveryPlan{Channel::Sms, QStringLiteral("SMS 1"), 1, QStringLiteral("+4917000001"),
                                           QStringLiteral("M1 Alarm:7 Chain torn"), QStringLiteral("M1 Alarm:7")});
    const QString key = outbox
                            .take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("11|Alarm:7 Chain torn"), {},
                                  [&] { return plan; })
                            .key;
    const QString filler = dir.filePath(QStringLiteral("disk/filler"));
    ASSERT_TRUE(disk.fill(filler));

    // Sent, but the outbox cannot say so: the round fails, and the next ones send nothing.
    for (int round = 0; round < 3; ++round)
        EXPECT_THROW(dispatcher.sendDue(50, [] { return false; }), Failure);
    EXPECT_EQ(gateway.requests().size(), 1u);
    EXPECT_TRUE(reports.empty());

    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_FALSE(dispatcher.sendDue(50, [] { return false; }));
    EXPECT_EQ(outbox.requestState(key), QStringLiteral("sent"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().state, QStringLiteral("sent"));
    EXPECT_EQ(gateway.requests().size(), 1u);
}

TEST(BackOff, anSmsGatewayThatRefusesForGoodEndsTheDeliveryAtTheFirstAttemptAndOneThatIsBusyIsAskedAgain)
{
    struct Case {
        int status;
        std::optional<std::int64_t> next;
        const char* state;
    };
    for (const Case& c :
         {Case{400, std::nullopt, "failed"}, Case{404, std::nullopt, "failed"}, Case{429, start + 5000, "pending"},
          Case{503, start + 5000, "pending"}, Case{200, std::nullopt, "sent"}}) {
        Deliveries d(RetrySettings{});
        d.sms.answer(c.status);
        ASSERT_TRUE(d.sms.start());
        const QString key = d.take(Channel::Sms, QStringLiteral("SMS 2"), {QStringLiteral("+4917000001")});
        EXPECT_EQ(d.round(), c.next) << c.status;
        EXPECT_EQ(d.outbox.requestState(key), QLatin1String(c.state)) << c.status;
        EXPECT_EQ(d.sms.requests().size(), 1u) << c.status;
    }
}

}  // namespace
}  // namespace tavro::testing
