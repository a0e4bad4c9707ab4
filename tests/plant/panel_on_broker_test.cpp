// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-panel with its variables on the broker, as a plant runs it: the example installation's
// machine values come from a PLC's side of the broker, and the gateway takes the request.
#include "tests/plant/plant_fixture.h"

#include "platform/hmi/variable_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <mutex>
#include <vector>

namespace tavro::testing {
namespace {

// What a PLC gateway publishes for a panel: the example installation's seed values.
void publishExampleValues(hmi::BrokerVariables& plc)
{
    QFile f(QStringLiteral(TAVRO_EXAMPLE "/variables.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject seed = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = seed.begin(); it != seed.end(); ++it)
        plc.write(it.key(), it.value().isString() ? Value(it.value().toString())
                            : it.value().isBool() ? Value(it.value().toBool())
                                                  : Value(static_cast<long long>(it.value().toDouble())));
    ASSERT_TRUE(plc.connection().waitPublished(5000));
}

struct PanelRun {
    int exitCode = -1;
    QString err;
    QJsonObject dump;
};

PanelRun runPanel(Plant& plant, const QString& panel, const QByteArray& scenario)
{
    const QString scenarioFile = plant.dir.filePath(QStringLiteral("scenario.json"));
    const QString dumpFile = plant.dir.filePath(QStringLiteral("dump.json"));
    QFile s(scenarioFile);
    s.open(QIODevice::WriteOnly);
    s.write(scenario);
    s.close();
    QProcess p;
    p.start(QStringLiteral(TAVRO_PANEL),
            {QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE),
             QStringLiteral("--broker"), plant.broker.address(), QStringLiteral("--panel"), panel,
             QStringLiteral("--scenario"), scenarioFile, QStringLiteral("--dump"), dumpFile});
    PanelRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    QFile d(dumpFile);
    if (d.open(QIODevice::ReadOnly))
        r.dump = QJsonDocument::fromJson(d.readAll()).object();
    return r;
}

TEST(PanelOnBroker, aKeyOfTheNotificationViewIsSentByTheGatewayAndTheWaitEnds)
{
    Plant plant;
    ASSERT_TRUE(plant.smtp.start());
    auto plc = plant.panel(QStringLiteral("line 1"));
    publishExampleValues(*plc);
    plant.startGateway();

    // Notification view, key 3 (first mail list), then the timer's ticks; the last one, ten
    // seconds on, decides what the dump shows even on a machine under load.
    const PanelRun r = runPanel(plant, QStringLiteral("line 1"),
                                R"({"steps": [{"press": 4}, {"smsmail": 3}, {"waitMs": 500}, {"tick": "WartenTimer"},
                                              {"waitMs": 2000}, {"tick": "WartenTimer"},
                                              {"waitMs": 8000}, {"tick": "WartenTimer"}]})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray writes = r.dump.value(QLatin1String("hmi")).toObject().value(QLatin1String("writes")).toArray();
    ASSERT_FALSE(writes.isEmpty());
    EXPECT_EQ(writes.last().toObject().value(QLatin1String("name")).toString(), requestVariable(QStringLiteral("M1")));
    EXPECT_TRUE(
        writes.last().toObject().value(QLatin1String("value")).toString().startsWith(QLatin1String("12|Alarm:7 ")));
    EXPECT_TRUE(r.dump.value(QLatin1String("errors")).toArray().isEmpty())
        << QJsonDocument(r.dump).toJson().toStdString();
    EXPECT_FALSE(r.dump.value(QLatin1String("children"))
                     .toObject()
                     .value(QLatin1String("WartenSym"))
                     .toObject()
                     .value(QLatin1String("visible"))
                     .toBool(true));
    ASSERT_TRUE(eventually([&] { return plant.smtp.mails().size() == 2; })) << plant.gateway->log().toStdString();
    EXPECT_TRUE(plant.smtp.mails().front().subject().startsWith(QLatin1String("M1 Alarm:7")));
    EXPECT_TRUE(plant.smtp.mails().front().body().contains(QLatin1String("Panel: line 1")));
}

TEST(PanelOnBroker, aPanelTheBrokerHasNeverSeenStartsAndNamesTheVariablesItLacks)
{
    Plant plant;
    const PanelRun r = runPanel(plant, QStringLiteral("ghost"), R"({"steps": []})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray errors = QJsonDocument(r.dump.value(QLatin1String("errors")).toArray()).toJson();
    EXPECT_TRUE(errors.contains("unknown process variable: Ch-1.intern<.hilfe_fehler>")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("tavro/ghost/var/")) << errors.toStdString();
}

// A plant without a PLC gateway yet seeds a panel's variables from its installation's file; the
// panel then runs on the broker as on its seed file.
TEST(PanelOnBroker, aVariablesFileSeedsThePanelsVariables)
{
    Plant plant;
    QProcess seed;
    seed.start(QStringLiteral(TAVRO_PANEL),
               {QStringLiteral("--broker"), plant.broker.address(), QStringLiteral("--panel"), QStringLiteral("line 3"),
                QStringLiteral("--publish-variables"), QStringLiteral(TAVRO_EXAMPLE "/variables.json")});
    ASSERT_TRUE(seed.waitForFinished(60000));
    EXPECT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();
    EXPECT_TRUE(seed.readAllStandardOutput().startsWith("tavro-panel: 13 variables of "));

    const PanelRun r = runPanel(plant, QStringLiteral("line 3"), R"({"steps": []})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.dump.value(QLatin1String("errors")).toArray().isEmpty())
        << QJsonDocument(r.dump.value(QLatin1String("errors")).toArray()).toJson().toStdString();
    EXPECT_EQ(r.dump.value(QLatin1String("state")).toObject().value(QLatin1String("MaschinenBezeichnung")).toString(),
              QStringLiteral("M1"));
}

// A machine's function key on a panel is a momentary event on the broker that the plant can
// act on: the code on "tavro/<panel>/event/key", not retained.
TEST(PanelOnBroker, theMachinesFunctionKeysArePublishedAsKeyEvents)
{
    Plant plant;
    auto plc = plant.panel(QStringLiteral("line 2"));
    publishExampleValues(*plc);
    std::mutex mutex;
    std::vector<hmi::BrokerConnection::Message> events;
    hmi::BrokerConnection listener(plant.settings(), QStringLiteral("key-listener"), {QByteArray("tavro/+/event/key")},
                                   [&](const hmi::BrokerConnection::Message& m) {
                                       std::lock_guard lock(mutex);
                                       events.push_back(m);
                                   });
    listener.start();
    ASSERT_TRUE(listener.waitSynchronised(10000));

    const PanelRun r = runPanel(plant, QStringLiteral("line 2"), R"({"steps": [{"press": 9}, {"press": 10}]})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return events.size() == 2;
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(events[0].topic, QByteArray("tavro/line%202/event/key"));  // the panel name escaped as one level
    EXPECT_EQ(events[0].payload, QByteArray(R"({"code":1109})"));
    EXPECT_EQ(events[1].payload, QByteArray(R"({"code":1110})"));
    EXPECT_FALSE(events[0].retained);
}

}  // namespace
}  // namespace tavro::testing
