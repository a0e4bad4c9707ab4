// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The outbox several gateways share, in a PostgreSQL cluster of the test's own: each request
// stored once whichever gateways take it, each delivery claimed by one gateway until it is
// settled or its lease runs out, every token taken once by any gateway, every escalation step
// advanced once, and a database restart survived.
#include "apps/notify/escalation_store.h"
#include "apps/notify/outbox.h"
#include "src/shared/failure.h"
#include "tests/plant/manual_clock.h"
#include "tests/plant/plant_fixture.h"
#include "tests/plant/postgres_cluster.h"

#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using namespace tavro::notify;

RequestPlan mailPlan(const QString& subject)
{
    RequestPlan p;
    p.deliveries.push_back(DeliveryPlan{Channel::Mail, QStringLiteral("Mail 1"), 1, QStringLiteral("a@b.test"), subject,
                                        QStringLiteral("body")});
    return p;
}

struct SharedDatabase {
    QTemporaryDir dir;
    PostgresCluster db{dir.path()};
    SystemClock clock;
    bool up = false;

    SharedDatabase() { up = db.start(); }

    // The settings of gateway `name`, logging in as a role of its own.
    OutboxSettings gateway(const QString& name, int leaseSeconds = 60)
    {
        const QString role = QString(name).replace(u'-', u'_');
        OutboxSettings s;
        s.postgresql = db.connection(role);
        s.password = QStringLiteral("pw-%1").arg(role);
        db.addGateway(role, s.password);
        s.gateway = name;
        s.leaseSeconds = leaseSeconds;
        return s;
    }
};

TEST(SharedOutbox, aRequestTwoGatewaysTakeAtOnceIsStoredOnceUnderOneKey)
{
    SharedDatabase shared;
    ASSERT_TRUE(shared.up) << shared.db.log().toStdString();
    const OutboxSettings a = shared.gateway(QStringLiteral("gw-a")), b = shared.gateway(QStringLiteral("gw-b"));
    constexpr int requests = 200;
    std::vector<TakenRequest> byA(requests), byB(requests);
    std::atomic<int> planned{0};
    const auto takeAll = [&](const OutboxSettings& settings, std::vector<TakenRequest>& out) {
        auto outbox = openOutbox(settings, shared.clock);
        for (int i = 0; i < requests; ++i)
            out[static_cast<size_t>(i)] =
                outbox->take(QStringLiteral("P%1").arg(i), QStringLiteral("v"), QStringLiteral("22|Alarm:%1 x").arg(i),
                             QByteArray("write-") + QByteArray::number(i), [&] {
                                 ++planned;
                                 return mailPlan(QStringLiteral("s%1").arg(i));
                             });
    };
    std::thread first([&] { takeAll(a, byA); });
    takeAll(b, byB);
    first.join();
    int fresh = 0;
    for (int i = 0; i < requests; ++i) {
        EXPECT_EQ(byA[i].key, byB[i].key) << i;
        fresh += byA[i].isNew + byB[i].isNew;
    }
    EXPECT_EQ(fresh, requests);
    EXPECT_EQ(planned.load(), requests);
    EXPECT_EQ(openOutbox(a, shared.clock)->deliveries(QStringLiteral("pending")), requests);
}

// A settled request past its retention goes with its deliveries, whichever gateway purges; one
// still owed stays.
TEST(SharedOutbox, settledRequestsPastTheirRetentionArePurgedAndTheOthersKept)
{
    SharedDatabase shared;
    ASSERT_TRUE(shared.up) << shared.db.log().toStdString();
    auto a = openOutbox(shared.gateway(QStringLiteral("gw-a")), shared.clock);
    auto b = openOutbox(shared.gateway(QStringLiteral("gw-b")), shared.clock);
    a->take(QStringLiteral("P1"), QStringLiteral("sent"), QStringLiteral("22|x"), QByteArray("w1"),
            [] { return mailPlan(QStringLiteral("s1")); });
    a->markEmptied(QStringLiteral("P1"), QStringLiteral("sent"));
    a->markSent(a->due(Channel::Mail, 10).front().id);
    a->take(QStringLiteral("P1"), QStringLiteral("owed"), QStringLiteral("22|y"), QByteArray("w2"),
            [] { return mailPlan(QStringLiteral("s2")); });
    a->markEmptied(QStringLiteral("P1"), QStringLiteral("owed"));
    const std::int64_t later = shared.clock.wallMs() + 60'000;
    EXPECT_EQ(b->purgeSettled(later, 100), 1);
    EXPECT_EQ(a->purgeSettled(later, 100), 0);
    EXPECT_EQ(a->deliveries(QStringLiteral("sent")), 0);
    EXPECT_EQ(a->deliveries(QStringLiteral("pending")), 1);
}

TEST(SharedOutbox, aDeliveryIsClaimedByOneGatewayUntilItIsSettledOrItsLeaseRunsOut)
{
    SharedDatabase shared;
    ASSERT_TRUE(shared.up) << shared.db.log().toStdString();
    auto a = openOutbox(shared.gateway(QStringLiteral("gw-a"), 5), shared.clock);
    auto b = openOutbox(shared.gateway(QStringLiteral("gw-b"), 5), shared.clock);
    for (int i = 0; i < 4; ++i)
        a->take(QStringLiteral("P%1").arg(i), QStringLiteral("v"), QStringLiteral("22|x"), QByteArray("w"),
                [&] { return mailPlan(QStringLiteral("s%1").arg(i)); });
    const std::vector<Delivery> claimed = a->due(Channel::Mail, 3);
    ASSERT_EQ(claimed.size(), 3u);
    // The other gateway gets only what is left, and is told when the claims run out.
    const std::vector<Delivery> rest = b->due(Channel::Mail, 10);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NE(rest.front().id, claimed.front().id);
    b->markSent(rest.front().id);
    ASSERT_TRUE(b->nextDue(Channel::Mail).has_value());
    EXPECT_GT(*b->nextDue(Channel::Mail), shared.clock.nowMs());
    // The claimant renews its claim by asking again, and settles one.
    EXPECT_EQ(a->due(Channel::Mail, 10).size(), 3u);
    a->markSent(claimed[0].id);
    // Gateway a goes silent: its two claims pass to b once the lease has run out.
    std::vector<Delivery> passed;
    ASSERT_TRUE(eventually([&] {
        passed = b->due(Channel::Mail, 10);
        return !passed.empty();
    }));
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].id, claimed[1].id);
    EXPECT_EQ(passed[1].id, claimed[2].id);
    // What a reports late of a delivery that is no longer its own changes nothing; what it sent is
    // sent.
    a->markFailed(claimed[1].id, 1, 0, QStringLiteral("late"));
    EXPECT_EQ(b->deliveries(QStringLiteral("failed")), 0);
    a->markSent(claimed[2].id);
    b->markSent(passed[1].id);
    EXPECT_EQ(b->deliveries(QStringLiteral("sent")), 3);
    b->markSent(passed[0].id);
    EXPECT_EQ(b->deliveries(QStringLiteral("sent")), 4);
    EXPECT_FALSE(b->nextDue(Channel::Mail).has_value());
}

TEST(SharedOutbox, aRetryIsDueOnTheDatabasesClockForEveryGateway)
{
    SharedDatabase shared;
    ASSERT_TRUE(shared.up) << shared.db.log().toStdString();
    auto a = openOutbox(shared.gateway(QStringLiteral("gw-a")), shared.clock);
    // Gateway b's clock is an hour behind a's: a delay still means the same instant to both.
    ManualClock behind(shared.clock.nowMs() - 3'600'000);
    auto b = openOutbox(shared.gateway(QStringLiteral("gw-b")), behind);
    const QString key = a->take(QStringLiteral("P"), QStringLiteral("v"), QStringLiteral("22|x"), QByteArray("w"), [&] {
                             return mailPlan(QStringLiteral("s"));
                         }).key;
    const Delivery d = a->due(Channel::Mail, 1).at(0);
    a->markRetry(d.id, 1, 0, shared.clock.nowMs() + 600'000, QStringLiteral("busy"));
    EXPECT_TRUE(b->due(Channel::Mail, 10).empty());
    const auto next = b->nextDue(Channel::Mail);
    ASSERT_TRUE(next.has_value());
    EXPECT_GT(*next - behind.nowMs(), 590'000);
    EXPECT_LE(*next - behind.nowMs(), 600'000);
    EXPECT_EQ(b->requestState(key), QStringLiteral("pending"));
}

TEST(SharedOutbox, aRestartOfTheDatabaseFailsWhatWasUnderWayAndTheNextStatementConnectsAgain)
{
    SharedDatabase shared;
    ASSERT_TRUE(shared.up) << shared.db.log().toStdString();
    auto a = openOutbox(shared.gateway(QStringLiteral("gw-a")), shared.clock);
    a->take(QStringLiteral("P1"), QStringLiteral("v"), QStringLiteral("22|x"), QByteArray("w"),
            [&] { return mailPlan(QStringLiteral("s")); });
    shared.db.crash();
    try {
        a->deliveries(QStringLiteral("pending"));
        ADD_FAILURE() << "the database was down";
    } catch (const Failure& f) {
        EXPECT_TRUE(f.description().contains(QLatin1String("PostgreSQL tavro"))) << f.description().toStdString();
        EXPECT_FALSE(f.description().contains(QLatin1String("pw-"))) << "no password in a failure";
    }
    ASSERT_TRUE(shared.db.start()) << shared.db.log().toStdString();
    EXPECT_EQ(a->deliveries(QStringLiteral("pending")), 1);
    EXPECT_TRUE(a->take(QStringLiteral("P2"), QStringLiteral("v"), QStringLiteral("22|y"), QByteArray("w"), [&] {
                     return mailPlan(QStringLiteral("t"));
                 }).isNew);
}

TEST(SharedOutbox, aTokenIsTakenOnceWhicheverGatewayIsAskedAndAStepIsAdvancedOnce)
{
    SharedDatabase shared;
    ASSERT_TRUE(shared.up) << shared.db.log().toStdString();
    const OutboxSettings a = shared.gateway(QStringLiteral("gw-a")), b = shared.gateway(QStringLiteral("gw-b"));
    auto outbox = openOutbox(a, shared.clock);
    const auto opening = [&](const RequestPlan&) {
        return std::optional(EscalationOpening{QStringLiteral("M1"), Channel::Mail, QStringLiteral("Mail 1"),
                                               shared.clock.nowMs() - 1, 3600});
    };
    const QString key = outbox
                            ->take(
                                QStringLiteral("P"), QStringLiteral("v"), QStringLiteral("22|x"), QByteArray("w"),
                                [&] { return mailPlan(QStringLiteral("s")); }, opening)
                            .key;
    auto storeA = openEscalationStore(a, shared.clock), storeB = openEscalationStore(b, shared.clock);
    // Both find the first step due; one advances it.
    const auto dueA = storeA->due(), dueB = storeB->due();
    ASSERT_EQ(dueA.size(), 1u);
    ASSERT_EQ(dueB.size(), 1u);
    // The step's recipient has a name, which the shared outbox keeps with the delivery.
    const notify::Recipient chief(QStringLiteral("chief@b.test"), QStringLiteral("Chris Chief"), QStringLiteral("en"));
    bool advancedA = false, advancedB = false;
    std::thread other([&] {
        advancedA = storeA
                        ->advance(dueA[0], 1, QStringLiteral("Shift lead"), {chief}, shared.clock.nowMs() + 60000,
                                  QStringLiteral("escalation 1"), 3600)
                        .has_value();
    });
    advancedB = storeB
                    ->advance(dueB[0], 1, QStringLiteral("Shift lead"), {chief}, shared.clock.nowMs() + 60000,
                              QStringLiteral("escalation 1"), 3600)
                    .has_value();
    other.join();
    EXPECT_NE(advancedA, advancedB);
    EXPECT_EQ(outbox->deliveries(QStringLiteral("pending")), 2);
    EXPECT_TRUE(storeA->due().empty());

    // Each delivery was given its link token when it was made; any gateway takes it, once.
    const std::vector<Delivery> deliveries = outbox->due(Channel::Mail, 10);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].key, key + QStringLiteral(".e1.1"));
    const QString token = storeA->credentialOf(deliveries[1], 3600);
    EXPECT_EQ(token, deliveries[1].reply);
    EXPECT_FALSE(token.isEmpty());
    using Result = EscalationStore::Acknowledgement::Result;
    EXPECT_EQ(storeB->lookUp(token).result, Result::Acknowledged);
    const auto acknowledged = storeB->acknowledgeByToken(token);
    EXPECT_EQ(acknowledged.result, Result::Acknowledged);
    EXPECT_FALSE(acknowledged.owed.empty());
    EXPECT_EQ(storeA->acknowledgeByToken(token).result, Result::Used);
    ASSERT_TRUE(storeA->acknowledged(key).has_value());
    EXPECT_EQ(storeA->acknowledged(key)->by, QStringLiteral("Chris Chief"));
    // The shared audit has the step, once, and who acknowledged.
    QStringList audit;
    for (const AuditEvent& e : outbox->audit(0, std::numeric_limits<std::int64_t>::max()))
        audit << e.report.state + u' ' + e.report.step + e.report.by;
    EXPECT_EQ(audit, (QStringList{QStringLiteral("escalated Shift lead"), QStringLiteral("acknowledged Chris Chief")}));
    // The link of the request's own list, looked at afterwards, names who acknowledged.
    EXPECT_EQ(storeA->lookUp(storeA->credentialOf(deliveries[0], 3600)).by, QStringLiteral("Chris Chief"));
    EXPECT_TRUE(storeB->due().empty());
}

// Every statement of the shared outbox and its escalations finds its rows through an index: with
// sequential scans made as dear as the planner allows, the server's own plan of each statement
// the outbox runs (auto_explain, in the server's log) holds no Seq Scan. The statements are the
// ones both really run while every operation is used once.
TEST(SharedOutbox, everyStatementOfTheOutboxAndItsEscalationsUsesAnIndex)
{
    SharedDatabase shared;
    ASSERT_TRUE(shared.up) << shared.db.log().toStdString();
    bool ok = false;
    shared.db.sql(QStringLiteral("ALTER DATABASE tavro SET session_preload_libraries = 'auto_explain';"
                                 "ALTER DATABASE tavro SET auto_explain.log_min_duration = 0;"
                                 "ALTER DATABASE tavro SET auto_explain.log_nested_statements = on;"
                                 "ALTER DATABASE tavro SET enable_seqscan = off"),
                  &ok);
    ASSERT_TRUE(ok) << shared.db.log().toStdString();
    const OutboxSettings settings = shared.gateway(QStringLiteral("gw-a"));
    {
        auto outbox = openOutbox(settings, shared.clock);
        auto escalations = openEscalationStore(settings, shared.clock);
        RequestPlan plan = mailPlan(QStringLiteral("M1 Alarm:7"));
        plan.deliveries.push_back(DeliveryPlan{Channel::Sms, QStringLiteral("SMS 1"), 1, QStringLiteral("+4917000001"),
                                               QStringLiteral("M1 Alarm:7"), QStringLiteral("M1 Alarm:7")});
        const QString variable = QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>");
        const auto opening = [&](const RequestPlan&) {
            return std::optional(EscalationOpening{QStringLiteral("M1"), Channel::Mail, QStringLiteral("Mail 1"),
                                                   shared.clock.nowMs() - 1, 3600});
        };
        const QString text = QStringLiteral("12|Alarm:7 Chain torn");
        const QString key =
            outbox
                ->take(
                    QStringLiteral("P1"), variable, text, QByteArrayLiteral("write-1"), [&] { return plan; }, opening)
                .key;
        outbox->take(QStringLiteral("P1"), variable, text, QByteArrayLiteral("write-1"), [&] { return plan; });
        // A writer that gives no identity.
        outbox->take(QStringLiteral("P2"), variable, text, {}, [&] { return plan; });
        outbox->take(QStringLiteral("P2"), variable, text, {}, [&] { return plan; });
        outbox->owe(RequestReport{QStringLiteral("P1"), variable, key, QStringLiteral("pending"), {}, {}, 0});
        outbox->markEmptied(QStringLiteral("P1"), variable);
        const auto mails = outbox->due(Channel::Mail, 10);
        const auto texts = outbox->due(Channel::Sms, 10);
        ASSERT_EQ(mails.size(), 2u);
        ASSERT_EQ(texts.size(), 2u);
        const QString token = escalations->credentialOf(mails.front(), 3600);
        const QString code = escalations->credentialOf(texts.back(), 3600);
        outbox->markSent(mails.front().id);
        outbox->markRetry(texts.front().id, 1, 0, shared.clock.nowMs() + 1000, QStringLiteral("busy"));
        outbox->markFailed(texts.back().id, 2, 1, QStringLiteral("busy"));
        outbox->nextDue(Channel::Mail);
        outbox->requestState(key);
        outbox->deliveries(QStringLiteral("sent"));
        outbox->owe(RequestReport{QStringLiteral("P1"), variable, key, QStringLiteral("sent"), {}, {}, 0});
        const auto owed = outbox->owedAfter(0, 100);
        ASSERT_FALSE(owed.empty());
        outbox->published({owed.front().id});
        outbox->purgeSettled(shared.clock.wallMs() - 86'400'000, 100);

        escalations->nextDue();
        const auto due = escalations->due();
        ASSERT_EQ(due.size(), 1u);
        escalations->advance(due.front(), 1, QStringLiteral("Shift lead"), {QStringLiteral("chief@plant.test")},
                             std::nullopt, QStringLiteral("escalation 1"), 3600);
        escalations->lookUp(token);
        escalations->acknowledgeByReply(QStringLiteral("+4917000001"), code);
        escalations->acknowledgeByToken(token);
        escalations->acknowledged(key);
    }
    // The server's log: each plan after the text of its statement.
    QSet<QString> tables;
    int plans = 0;
    QString statement;
    for (const QString& line : shared.db.log().split(u'\n')) {
        if (line.contains(QLatin1String("Query Text:"))) {
            statement = line.section(QLatin1String("Query Text:"), 1).trimmed();
            ++plans;
            for (const char* table :
                 {"requests", "deliveries", "owed_messages", "escalations", "acknowledgement_tokens"})
                if (statement.contains(QLatin1String(table)))
                    tables.insert(QLatin1String(table));
        }
        EXPECT_FALSE(line.contains(QLatin1String("Seq Scan on")))
            << statement.toStdString() << "\n  " << line.toStdString();
    }
    EXPECT_GT(plans, 20);
    EXPECT_EQ(tables.size(), 5) << QStringList(tables.values()).join(u' ').toStdString();
}

}  // namespace
}  // namespace tavro::testing
