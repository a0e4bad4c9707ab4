// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// A plant's broker as an administrator sets it up, with the gateway and panels on it.
#include "tests/plant/secure_plant.h"

namespace tavro::testing {
namespace {

TEST(BrokerAccess, eachPanelWritesOnlyItsOwnTopicsAndAnAnonymousClientNothing)
{
    SecurePlant plant;
    ASSERT_TRUE(plant.smtp.start());
    // The machine feed sets a panel's machine value; the panel reads it.
    hmi::BrokerVariables feed(plant.login(QStringLiteral("plc-gw")), QStringLiteral("line1"));
    ASSERT_TRUE(feed.connection().waitSynchronised(10000)) << plant.broker.log().toStdString();
    feed.write(QStringLiteral("Ch-1.intern<.hilfe_fehler>"), Value(7LL));
    {
        hmi::BrokerVariables line1(plant.login(QStringLiteral("line1")), QStringLiteral("line1"));
        ASSERT_TRUE(line1.connection().waitSynchronised(10000));
        EXPECT_EQ(line1.read(QStringLiteral("Ch-1.intern<.hilfe_fehler>")).toText(), QStringLiteral("7"));
        line1.write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("11|")));
    }

    // Logged in as line1 (one connection per login: the one above has gone), writing line2's
    // request: refused, and said so.
    hmi::BrokerVariables intruder(plant.login(QStringLiteral("line1")), QStringLiteral("line2"));
    ASSERT_TRUE(intruder.connection().waitSynchronised(10000));
    try {
        intruder.write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:1 forged")));
        ADD_FAILURE() << "another panel's request was written";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), hmi::BrokerRefused);
        EXPECT_TRUE(f.description().contains(QLatin1String("refused the message to tavro/line2/var/Ch-1.M1_T_sms")))
            << f.description().toStdString();
    }
    // line2 never sees it, nor line1's machine value.
    {
        hmi::BrokerVariables line2(plant.login(QStringLiteral("line2")), QStringLiteral("line2"));
        ASSERT_TRUE(line2.connection().waitSynchronised(10000));
        EXPECT_THROW(line2.read(requestVariable(QStringLiteral("M1"))), Failure);
    }
    hmi::BrokerVariables peeker(plant.login(QStringLiteral("line2")), QStringLiteral("line1"));
    ASSERT_TRUE(peeker.connection().waitSynchronised(10000));
    EXPECT_THROW(peeker.read(QStringLiteral("Ch-1.intern<.hilfe_fehler>")), Failure);

    // No login at all: turned away.
    const qsizetype before = plant.refusals();
    hmi::BrokerSettings anonymous = plant.login(QString(), QString());
    hmi::BrokerConnection nobody(anonymous, QStringLiteral("nobody"), {QByteArray("tavro/#")}, [](const auto&) {});
    nobody.start();
    ASSERT_TRUE(eventually([&] { return plant.refusals() > before; })) << plant.broker.log().toStdString();
    EXPECT_FALSE(nobody.connected());
    EXPECT_FALSE(plant.smtp.mails().size());
}

// The gateway running on the plant, panel line1 on it, and the statuses as the machine feed
// reads them.
struct GatewayOnSecurePlant {
    // The plant must come first: the watcher and the panel below log in with its address and CA
    // file while they are being constructed.
    SecurePlant plant;
    StatusWatcher status{plant.login(QStringLiteral("plc-gw"))};
    hmi::BrokerVariables line1{plant.login(QStringLiteral("line1")), QStringLiteral("line1")};

    bool start()
    {
        // The mail sink and the watcher have to be ready before the gateway runs, so that no mail
        // finds the sink closed and no status passes unseen.
        if (!plant.smtp.start() || !status.ready())
            return false;
        plant.startGateway();
        return line1.connection().waitSynchronised(10000);
    }
};

TEST(BrokerAccess, theGatewayTakesAPanelsRequestOverTlsWithItsOwnLogin)
{
    GatewayOnSecurePlant g;
    ASSERT_TRUE(g.start());
    SecurePlant& plant = g.plant;
    StatusWatcher& status = g.status;
    hmi::BrokerVariables& line1 = g.line1;
    line1.write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:7 Oil pressure low")));
    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("sent")).size() == 1; }))
        << plant.gateway->log().toStdString() << plant.broker.log().toStdString();
    EXPECT_TRUE(eventually([&] { return Plant::taken(line1, QStringLiteral("M1")); }));
    ASSERT_EQ(plant.smtp.mails().size(), 1u);
    EXPECT_EQ(plant.smtp.mails().front().subject(), QStringLiteral("M1 Alarm:7 Oil pressure low"));
    EXPECT_FALSE(plant.gateway->log().contains(QLatin1String("refused"))) << plant.gateway->log().toStdString();
}

// The access list lets the gateway empty only the configured machines' requests: one for a
// machine it lacks is reported failed, and the broker's refusal to empty it is one line of the
// log, not a loop; the gateway goes on taking the others.
// The gateway subscribes to the request variables of its configured machines only: a machine it
// lacks (and the access list with it) never reaches it, so nothing is taken, reported or refused.
TEST(BrokerAccess, aRequestOfAMachineTheGatewayLacksNeverReachesIt)
{
    GatewayOnSecurePlant g;
    ASSERT_TRUE(g.start());
    SecurePlant& plant = g.plant;
    StatusWatcher& status = g.status;
    hmi::BrokerVariables& line1 = g.line1;
    line1.write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("12|Alarm:3 Unknown machine")));
    line1.write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:7 Oil pressure low")));
    ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("sent")).size() == 1; }))
        << plant.gateway->log().toStdString();
    EXPECT_TRUE(eventually([&] { return Plant::taken(line1, QStringLiteral("M1")); }));
    EXPECT_FALSE(Plant::taken(line1, QStringLiteral("M2")));
    EXPECT_TRUE(status.reports(QStringLiteral("failed")).empty());
    EXPECT_FALSE(plant.gateway->log().contains(QLatin1String("M2"))) << plant.gateway->log().toStdString();
    EXPECT_EQ(plant.smtp.mails().size(), 1u);
}

TEST(BrokerAccess, aWrongPasswordIsOneClearLineInTheGatewaysLogAndThePanels)
{
    // The broker knows the gateway by pw-notify, so every login with this password is turned away.
    SecurePlant plant(QStringLiteral("not-the-password"));
    plant.startGateway();
    // The panel's login comes from its configuration file, never from its command line.
    const QString panelConfig = plant.dir.filePath(QStringLiteral("panel.json"));
    QJsonObject broker{
        {QStringLiteral("address"), plant.broker.address()},
        {QStringLiteral("username"), QStringLiteral("line1")},
        {QStringLiteral("password"), QStringLiteral("wrong")},
        {QStringLiteral("tls"),
         QJsonObject{{QStringLiteral("ca"), plant.dir.filePath(QStringLiteral("plant-ca.pem"))}}},
        {QStringLiteral("reconnect"), QJsonObject{{QStringLiteral("min"), 1}, {QStringLiteral("max"), 1}}}};
    writeFile(panelConfig, QJsonDocument(QJsonObject{{QStringLiteral("broker"), broker},
                                                     {QStringLiteral("panel"), QStringLiteral("line1")}})
                               .toJson());
    // The panel is asked only to publish variables, so it ends by itself, with exit code 1, when
    // it cannot log in. The gateway keeps running.
    QProcess panel;
    panel.start(QStringLiteral(TAVRO_PANEL),
                {QStringLiteral("--config"), panelConfig, QStringLiteral("--publish-variables"),
                 QStringLiteral(TAVRO_EXAMPLE "/variables.json")});
    ASSERT_TRUE(panel.waitForFinished(60000));
    EXPECT_EQ(panel.exitCode(), 1);
    const QString panelLog = QString::fromLocal8Bit(panel.readAllStandardError());
    // Both kept trying, and each said why once.
    ASSERT_TRUE(eventually([&] { return plant.refusals() >= 6; })) << plant.broker.log().toStdString();
    // Stopped before its log is read, so no further line can be added after the count.
    plant.gateway->stop();
    const QString gatewayLog = plant.gateway->log();
    for (const auto& [log, login] : {std::pair{gatewayLog, "notify"}, std::pair{panelLog, "line1"}}) {
        EXPECT_EQ(log.count(QStringLiteral("the broker at %1 refused the login as %2: Not authorized\n")
                                .arg(plant.broker.address(), QLatin1String(login))),
                  1)
            << log.toStdString();
        // Counting the bare word as well catches a second report of the same refusal in other
        // words.
        EXPECT_EQ(log.count(QLatin1String("refused")), 1) << log.toStdString();
        // Neither log may contain the password that was tried.
        EXPECT_FALSE(log.contains(QLatin1String("wrong")) || log.contains(QLatin1String("not-the-password")));
    }
}

}  // namespace
}  // namespace tavro::testing
