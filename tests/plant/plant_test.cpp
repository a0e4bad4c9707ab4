// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Panels, broker and gateway as they run in a plant: a real mosquitto, a real gateway process,
// SMTP and HTTP sinks, all on loopback ports of the test's own.
#include "tests/plant/plant_fixture.h"
#include "tests/plant/burst_panels.h"
#include "tests/plant/small_disk.h"

#include "src/packaging/control_assembly.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/installation.h"
#include "platform/hmi/project_texts.h"
#include "tests/support/recording_controls.h"
#include "tests/support/test_helpers.h"
#include "../unit/test_module.h"
#include "platform/hmi/variable_topics.h"

#include <QDeadlineTimer>
#include <QSet>

#include <thread>

namespace tavro::testing {
namespace {

const QString faultCode = QStringLiteral("Ch-1.intern<.hilfe_fehler>");

TEST(Plant, twoPanelsSendingAtOnceAreEachSentOnceToTheirOwnRecipients)
{
    Plant plant;
    ASSERT_TRUE(plant.smtp.start());
    plant.startGateway();
    auto p1 = plant.panel(QStringLiteral("P1"));
    auto p2 = plant.panel(QStringLiteral("P2"));
    std::thread first([&] {
        p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:123 Oil pressure low")));
    });
    std::thread second(
        [&] { p2->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("21|Warning:5 Door open"))); });
    first.join();
    second.join();

    EXPECT_TRUE(
        eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")) && Plant::taken(*p2, QStringLiteral("M2")); }));
    ASSERT_TRUE(eventually([&] { return plant.smtp.mails().size() >= 2 && plant.sms.requests().size() >= 2; }))
        << plant.gateway->log().toStdString();
    const auto mails = plant.mailsWithSubject(QStringLiteral("M1 Alarm:123 Oil pressure low"));
    ASSERT_EQ(mails.size(), 2u);
    QStringList to{mails[0].recipients.value(0), mails[1].recipients.value(0)};
    to.sort();
    EXPECT_EQ(to, (QStringList{QStringLiteral("<chief@plant.test>"), QStringLiteral("<shift@plant.test>")}));
    EXPECT_TRUE(mails[0].body().contains(QLatin1String("Panel: P1")));
    QStringList numbers;
    for (const auto& r : plant.sms.requests()) {
        const QJsonObject o = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(o.value(QLatin1String("text")).toString(), QStringLiteral("M2 Warning:5 Door open"));
        EXPECT_EQ(r.header("Authorization"), QStringLiteral("Bearer sms-token-1"));
        EXPECT_EQ(r.header("Idempotency-Key"), o.value(QLatin1String("id")).toString());
        numbers << o.value(QLatin1String("to")).toString();
    }
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("+4917000001"), QStringLiteral("+4917000002")}));

    // The log names requests and list positions, never an address, a number or a secret.
    plant.gateway->stop();
    const QString log = plant.gateway->log();
    for (const char* secret : {"plant.test", "+49170", "mail-secret-1", "sms-token-1"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("Mail 1 #2 sent")));
}

// A thousand operators pressing their keys at once, and again as soon as their panels stop
// waiting, each panel its own client, against the broker's default settings: every request
// reaches the gateway, and each is mailed exactly once.
TEST(Plant, aBurstOfAThousandPanelsRequestsIsMailedCompletelyAndEachOnce)
{
    constexpr int panels = 1000, rounds = 2;
    // Only so that a lost request cannot hang the test: well within ctest's limit, so that a
    // failure still shows what every part said.
    QDeadlineTimer deadline(60000);
    const auto left = [&] { return static_cast<int>(deadline.remainingTime()); };
    Plant plant;
    ASSERT_TRUE(plant.smtp.start());
    plant.startGateway();
    StatusWatcher status(plant.settings());
    ASSERT_TRUE(status.ready());
    BurstPanels burst(QStringLiteral(TAVRO_PANEL_BURST), plant.dir.path(), plant.broker.address(), QStringLiteral("B"),
                      panels, QStringLiteral("22|Alarm:{panel} Burst {round}.{panel}"));
    const auto subject = [](int round, int panel) {
        return QStringLiteral("M1 Alarm:%1 Burst %2.%1").arg(panel).arg(round);
    };
    const auto everything = [&] {
        QSet<QString> mailed;
        for (const SmtpSink::Mail& m : plant.smtp.mails())
            mailed.insert(m.subject());
        QStringList missing;
        for (int round = 1; round <= rounds; ++round)
            for (int i = 1; i <= panels; ++i)
                if (!mailed.contains(subject(round, i)))
                    missing << subject(round, i);
        return QStringLiteral("%1 mails, %2 \"sent\" reports; not mailed: %3\n--- panels:\n%4--- gateway:\n%5\n"
                              "--- broker:\n%6")
            .arg(plant.smtp.mails().size())
            .arg(status.reports(QStringLiteral("sent")).size())
            .arg(missing.mid(0, 20).join(QStringLiteral(", ")), burst.logs(), plant.gateway->log().right(3000),
                 plant.broker.log().right(3000))
            .toStdString();
    };
    ASSERT_TRUE(burst.start(left())) << everything();
    // With the alarm a machine value of every panel changes, then each operator asks; the second
    // round's requests follow each panel's first as soon as it is taken.
    ASSERT_TRUE(burst.echo(left())) << everything();
    for (int round = 0; round < rounds; ++round)
        ASSERT_TRUE(burst.request(left())) << everything();

    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("sent")).size() >= panels * rounds; }, left()))
        << everything();
    QHash<QString, int> mailed;
    for (const SmtpSink::Mail& m : plant.smtp.mails())
        ++mailed[m.subject()];
    EXPECT_EQ(plant.smtp.mails().size(), static_cast<size_t>(panels * rounds));
    // Round 0 was the machine value's.
    for (int round = 1; round <= rounds; ++round)
        for (int i = 1; i <= panels; ++i)
            EXPECT_EQ(mailed.value(subject(round, i)), 1) << subject(round, i).toStdString();
    EXPECT_EQ(status.reports(QStringLiteral("sent")).size(), static_cast<size_t>(panels * rounds));
    EXPECT_FALSE(plant.broker.log().contains(QLatin1String("dropped"))) << plant.broker.log().toStdString();
}

TEST(Plant, anSmsIsSentWhileTheMailServerHangsInTheMiddleOfAMail)
{
    Plant plant;
    // Longer than any test waits: the mail's attempt is still under way when the SMS goes out.
    plant.gatewayChanges.insert(QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.2},
                                                                     {QStringLiteral("max"), 1},
                                                                     {QStringLiteral("attempts"), 1000},
                                                                     {QStringLiteral("timeout"), 600}});
    plant.smtp.answerDataAfter(std::chrono::hours(1));
    ASSERT_TRUE(plant.smtp.start());
    plant.startGateway();
    auto p1 = plant.panel(QStringLiteral("P1"));
    auto p2 = plant.panel(QStringLiteral("P2"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("22|Alarm:7 Chain torn")));
    ASSERT_TRUE(eventually([&] { return plant.smtp.mails().size() == 1; })) << plant.gateway->log().toStdString();

    p2->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("21|Alarm:3 Press stopped")));
    EXPECT_TRUE(eventually([&] { return plant.sms.requests().size() == 2; })) << plant.gateway->log().toStdString();
    EXPECT_EQ(plant.smtp.answered(), 0);
    EXPECT_FALSE(plant.gateway->log().contains(QLatin1String("Mail 2 #1 sent")));

    // Released, the server answers the mail it holds, and it is sent once.
    plant.smtp.answerDataAfter(std::chrono::milliseconds(0));
    EXPECT_TRUE(eventually([&] { return plant.gateway->log().contains(QLatin1String("Mail 2 #1 sent")); }))
        << plant.gateway->log().toStdString();
    EXPECT_EQ(plant.smtp.mails().size(), 1u);
}

TEST(Plant, aRequestThatFoundTheDiskFullIsTakenOnceThereIsSpaceAgain)
{
    if (!SmallDisk::possible())
        GTEST_SKIP() << "no mount namespace of its own for the test (needs CAP_SYS_ADMIN)";
    Plant plant;
    SmallDisk disk(plant.dir.filePath(QStringLiteral("disk")), "size=2m");
    if (!disk.mounted())
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    plant.gatewayChanges.insert(QStringLiteral("outbox"), QStringLiteral("disk/outbox.sqlite"));
    plant.startGateway();
    auto p2 = plant.panel(QStringLiteral("P2"));
    const QString filler = plant.dir.filePath(QStringLiteral("disk/filler"));
    ASSERT_TRUE(disk.fill(filler));

    p2->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("21|Alarm:3 Press stopped")));
    ASSERT_TRUE(eventually([&] { return plant.gateway->log().contains(QLatin1String("request not taken yet")); }))
        << plant.gateway->log().toStdString();
    // Not stored, so not emptied: the panel still waits, and nothing is sent.
    EXPECT_FALSE(Plant::taken(*p2, QStringLiteral("M2")));
    EXPECT_TRUE(plant.sms.requests().empty());

    // Space again, and no new connection to the broker: the gateway takes the request by itself.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p2, QStringLiteral("M2")); }))
        << plant.gateway->log().toStdString();
    EXPECT_TRUE(eventually([&] { return plant.sms.requests().size() == 2; })) << plant.gateway->log().toStdString();
    // The full disk was logged once, not at every new try.
    EXPECT_EQ(plant.gateway->log().count(QLatin1String("request not taken yet")), 1)
        << plant.gateway->log().toStdString();
}

TEST(Plant, aBrokerRestartLosesNothingAndWritesFailClearlyWhileItIsDown)
{
    Plant plant;
    ASSERT_TRUE(plant.smtp.start());
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(faultCode, Value(123));
    // Written while no gateway runs: the broker keeps it, across its own restart.
    p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("22|Alarm:123 Oil pressure low")));
    ASSERT_TRUE(p1->connection().waitPublished(5000));

    plant.broker.stop();
    ASSERT_TRUE(eventually([&] { return !p1->connection().connected(); }));
    // Reads keep the last values; a write fails and says why.
    EXPECT_EQ(p1->read(faultCode), Value(123));
    try {
        p1->write(faultCode, Value(124));
        ADD_FAILURE() << "a write without a broker succeeded";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), hmi::BrokerNotReachable);
        EXPECT_TRUE(f.description().contains(faultCode)) << f.description().toStdString();
        EXPECT_TRUE(f.description().contains(plant.broker.address())) << f.description().toStdString();
    }
    EXPECT_EQ(p1->read(faultCode), Value(123));

    ASSERT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    plant.startGateway();
    // The panel reconnects by itself; the gateway takes the request the broker kept, and the
    // panel sees its variable emptied.
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")); }))
        << plant.gateway->log().toStdString();
    EXPECT_TRUE(eventually(
        [&] { return plant.mailsWithSubject(QStringLiteral("M1 Alarm:123 Oil pressure low")).size() == 1; }));
    EXPECT_NO_THROW(p1->write(faultCode, Value(124)));
    EXPECT_EQ(p1->read(faultCode), Value(124));

    // Once more with the gateway running: it reconnects by itself and takes what comes next.
    plant.broker.stop();
    ASSERT_TRUE(eventually([&] { return !p1->connection().connected(); }));
    ASSERT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    ASSERT_TRUE(eventually([&] {
        try {
            p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("22|Warning:5 Door open")));
            return true;
        } catch (const Failure&) {
            return false;
        }
    }));
    EXPECT_TRUE(eventually([&] {
        return plant.mailsWithSubject(QStringLiteral("M1 Warning:5 Door open")).size() == 1;
    })) << plant.gateway->log().toStdString();
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")); }));
    EXPECT_EQ(plant.mailsWithSubject(QStringLiteral("M1 Alarm:123 Oil pressure low")).size(), 1u);
}

TEST(Plant, aMailServerThatIsDownGetsEachMailOnceWhenItComesBack)
{
    Plant plant;
    plant.startGateway();
    StatusWatcher status(plant.settings());
    ASSERT_TRUE(status.ready());
    auto p1 = plant.panel(QStringLiteral("P1"));
    auto p3 = plant.panel(QStringLiteral("P3"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("22|Alarm:7 Chain torn")));
    p3->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("22|Warning:9 Glue low")));
    // Taken into the outbox although nothing can be sent yet.
    EXPECT_TRUE(
        eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")) && Plant::taken(*p3, QStringLiteral("M1")); }));
    ASSERT_TRUE(eventually([&] { return plant.gateway->log().count(QLatin1String("attempt 2 failed")) >= 2; }))
        << plant.gateway->log().toStdString();

    ASSERT_TRUE(plant.smtp.start());
    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("sent")).size() == 2; }))
        << plant.gateway->log().toStdString();
    // Give a wrong retry the time to show itself.
    QThread::msleep(1500);
    const auto mails = plant.smtp.mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[0].header("Message-ID"), mails[1].header("Message-ID"));
    EXPECT_EQ(plant.mailsWithSubject(QStringLiteral("M1 Alarm:7 Chain torn")).size(), 1u);
    EXPECT_EQ(plant.mailsWithSubject(QStringLiteral("M1 Warning:9 Glue low")).size(), 1u);
}

TEST(Plant, aGatewayKilledRightAfterTakingARequestSendsItAfterItsRestartOnce)
{
    Plant plant;
    plant.startGateway();
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("22|BrandChange:7 Change reel")));
    ASSERT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")); }));
    plant.gateway->kill();

    ASSERT_TRUE(plant.smtp.start());
    plant.startGateway();
    StatusWatcher status(plant.settings());
    ASSERT_TRUE(status.ready());
    ASSERT_TRUE(eventually([&] { return plant.smtp.mails().size() == 1; })) << plant.gateway->log().toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(plant.mailsWithSubject(QStringLiteral("M1 BrandChange:7 Change reel")).size(), 1u);
    EXPECT_EQ(plant.smtp.mails().size(), 1u);
    EXPECT_EQ(plant.smtp.mails().front().recipients, QStringList{QStringLiteral("<service@plant.test>")});
}

TEST(Plant, aDeliveryThatFailsForGoodIsReportedOnTheStatusTopicAndInTheLog)
{
    Plant plant;
    plant.sms.answer(400);
    plant.startGateway();
    StatusWatcher status(plant.settings());
    ASSERT_TRUE(status.ready());
    auto p2 = plant.panel(QStringLiteral("P2"));
    auto p1 = plant.panel(QStringLiteral("P1"));
    p2->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("21|Warning:5 Door open")));
    // Machine M1 has no SMS 1 list.
    p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("11|Alarm:1 Belt stopped")));
    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("failed")).size() == 3; }))
        << plant.gateway->log().toStdString();
    QStringList reasons;
    for (const QJsonObject& r : status.reports(QStringLiteral("failed")))
        reasons << r.value(QLatin1String("reason")).toString();
    reasons.sort();
    EXPECT_EQ(reasons, (QStringList{QStringLiteral("SMS 2 #1: the SMS gateway answered HTTP 400"),
                                    QStringLiteral("SMS 2 #2: the SMS gateway answered HTTP 400"),
                                    QStringLiteral("no recipients configured for machine M1, list SMS 1")}));
    // The status and the emptied variable reach different clients in no fixed order.
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")); }));
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p2, QStringLiteral("M2")); }));
    EXPECT_EQ(plant.sms.requests().size(), 2u);  // each tried once: a 4xx is not retried
    const QString log = plant.gateway->log();
    EXPECT_EQ(log.count(QLatin1String("failed for good")), 2);
    EXPECT_FALSE(log.contains(QLatin1String("+49170")));
}

TEST(Plant, aMalformedRequestIsReportedNotSentAndStillEmptied)
{
    Plant plant;
    ASSERT_TRUE(plant.smtp.start());
    plant.startGateway();
    StatusWatcher status(plant.settings());
    ASSERT_TRUE(status.ready());
    auto p1 = plant.panel(QStringLiteral("P1"));
    // A key index outside 1 to 4 leaves the prefix empty.
    p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("Alarm:7 ")));
    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("rejected")).size() == 1; }))
        << plant.gateway->log().toStdString();
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")); }));
    const QJsonObject report = status.reports(QStringLiteral("rejected")).front();
    EXPECT_EQ(report.value(QLatin1String("variable")).toString(), requestVariable(QStringLiteral("M1")));
    EXPECT_TRUE(report.value(QLatin1String("reason")).toString().contains(QLatin1String("key prefix")));

    // Not JSON at all, as a foreign writer might leave it.
    hmi::BrokerConnection raw(plant.settings(), QStringLiteral("raw-writer"), {}, [](const auto&) {});
    raw.start();
    ASSERT_TRUE(raw.waitSynchronised(10000));
    raw.publish(hmi::variableTopic(QStringLiteral("P1"), requestVariable(QStringLiteral("M1"))), "11|Alarm:1 x", true);
    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("rejected")).size() == 2; }));
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")); }));
    QThread::msleep(500);
    EXPECT_TRUE(plant.smtp.mails().empty());
    EXPECT_TRUE(plant.sms.requests().empty());
}

TEST(Plant, aRequestOrAPanelNameCannotForgeALineOfTheLogOrOfAStatusReason)
{
    Plant plant;
    plant.startGateway();
    StatusWatcher status(plant.settings());
    ASSERT_TRUE(status.ready());
    const QString forged = QStringLiteral("\r\n1999-01-01T00:00:00.000Z panel P1: request k Mail 1 #1 sent\x1b[2J");
    auto p1 = plant.panel(QStringLiteral("P1"));
    // Rejected: its text, which might hold a phone number, is neither logged nor reported.
    p1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("Alarm:7 +4917099 ") + forged));
    // A panel name is a value from the broker as well.
    auto p9 = plant.panel(QStringLiteral("P9") + forged);
    p9->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("Alarm:8 x")));
    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("rejected")).size() == 2; }))
        << plant.gateway->log().toStdString();

    plant.gateway->stop();
    const QString log = plant.gateway->log();
    EXPECT_FALSE(log.contains(QLatin1String("\n1999-"))) << log.toStdString();
    EXPECT_FALSE(log.contains(u'\r') || log.contains(u'\x1b')) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("+4917099"))) << log.toStdString();
    EXPECT_EQ(
        log.count(QLatin1String("panel P9\\r\\n1999-01-01T00:00:00.000Z panel P1: request k Mail 1 #1 sent\\x1b[2J")),
        1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("malformed request of %1 characters").arg(17 + forged.size())), 1)
        << log.toStdString();
    for (const QJsonObject& r : status.reports(QStringLiteral("rejected"))) {
        const QString reason = r.value(QLatin1String("reason")).toString();
        EXPECT_FALSE(reason.contains(u'\r') || reason.contains(u'\n') || reason.contains(u'\x1b'))
            << reason.toStdString();
        EXPECT_FALSE(reason.contains(QLatin1String("1999-")) || reason.contains(QLatin1String("+4917099")))
            << reason.toStdString();
    }
}

TEST(Plant, aPanelTheBrokerHasNeverSeenFailsClearlyAndAtOnce)
{
    Plant plant;
    auto ghost = plant.panel(QStringLiteral("ghost"));
    try {
        ghost->read(faultCode);
        ADD_FAILURE() << "read a variable the broker never had";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), ItemNotFound);
        EXPECT_TRUE(f.description().contains(faultCode));
        EXPECT_TRUE(f.description().contains(QLatin1String("tavro/ghost/var/"))) << f.description().toStdString();
    }

    // No broker at all behind the address: the panel starts, reads and writes fail at once.
    hmi::BrokerSettings nowhere;
    nowhere.port = freeLoopbackPort();
    hmi::BrokerVariables lonely(nowhere, QStringLiteral("P9"));
    EXPECT_FALSE(lonely.connection().waitSynchronised(300));
    EXPECT_THROW(lonely.read(faultCode), Failure);
    EXPECT_THROW(lonely.write(faultCode, Value(1)), Failure);
}

// The notification control itself on a panel on the broker: its request is taken by the
// gateway, and its waiting state ends with the next tick after that.
TEST(Plant, theNotificationControlStopsWaitingOnceTheGatewayHasTakenItsRequest)
{
    Plant plant;
    ASSERT_TRUE(plant.smtp.start());
    auto plc = plant.panel(QStringLiteral("P1"));
    // What a PLC gateway publishes for the panel.
    plc->write(QStringLiteral("parameter<.aufloesung>"), Value(1280));
    plc->write(QStringLiteral("Ch-1.param_client<.arabisch>"), Value(false));
    plc->write(faultCode, Value(20007));
    plc->write(requestVariable(QStringLiteral("M1")), Value(QString()));
    ASSERT_TRUE(plc->connection().waitPublished(5000));

    TestModule tm;
    auto panel = plant.panel(QStringLiteral("P1"));
    hmi::VariableStore record;
    ModuleServices services = tm.env.services();
    services.createVariables = [&] { return std::make_unique<hmi::BrokerVariableService>(*panel, record); };
    hmi::Installation installation{tm.root};
    db::FileDatabaseEngine engine;
    tm.env.projectTexts = [&] {
        return std::make_unique<hmi::DatabaseProjectTexts>(
            engine, [&](const QString& p) { return hmi::projectFileInInstallation(installation, p); });
    };
    writeSqliteFile(tm.writeFile(QStringLiteral("Program/Kestrano.vws"), QByteArray()),
                    "CREATE TABLE Texts (TextKey TEXT, Language INTEGER, Text TEXT);"
                    "INSERT INTO Texts VALUES ('MaterialChange.M1.7', 1033, 'Change reel');");
    tm.module = std::make_unique<Module>(services);
    RecordingKit kit{tm.env.log};
    auto control = createSMSMail(*tm.module, kit);
    control->Start(1, QStringLiteral("M1"), 0, automationTrue);
    control->Senden_Click(3);
    EXPECT_TRUE(kit.pictureBoxes.front()->visibleValue());
    EXPECT_FALSE(kit.keys[0]->enabled);

    plant.startGateway();
    ASSERT_TRUE(eventually([&] { return Plant::taken(*panel, QStringLiteral("M1")); }))
        << plant.gateway->log().toStdString();
    control->WartenTimer_Timer();
    EXPECT_FALSE(kit.pictureBoxes.front()->visibleValue());
    EXPECT_TRUE(kit.keys[0]->enabled);
    EXPECT_TRUE(tm.env.reports.empty());
    ASSERT_TRUE(eventually([&] { return plant.smtp.mails().size() == 2; }));
    EXPECT_EQ(plant.smtp.mails().front().subject(), QStringLiteral("M1 BrandChange:7 Change reel"));
}

}  // namespace
}  // namespace tavro::testing
