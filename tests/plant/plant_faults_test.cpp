// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The plant's faults, one row each: what a plant administrator did to the gateway on a real
// mosquitto with the SMTP and SMS sinks, and what came of it, counted the way a provider that
// honours idempotency keys counts: each message delivered, each copy that came again under a key
// it knew (dropped as a duplicate), each copy that came under a key of its own (a duplicate the
// recipient sees), each message lost. A row passes when every message arrived, none twice under
// different keys, and nothing reached the gateway that it should never have been sent.
#include "apps/notify/gateway.h"
#include "tests/plant/burst_panels.h"
#include "tests/plant/ejabberd_process.h"
#include "tests/plant/plant_fixture.h"
#include "tests/plant/shared_gateways.h"
#include "tests/plant/stepped_clock.h"

#include "src/shared/notification_outcome.h"
#include "platform/hmi/variable_topics.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>

#include <curl/curl.h>

#include <iostream>
#include <random>
#include <thread>

namespace tavro::testing {
namespace {

// What came of a row. Each message is told by what it is (its recipient and its text, without an
// acknowledgement's link or code), the copies of one message by their idempotency keys.
struct Tally {
    int delivered = 0;
    int duplicatesSameKey = 0;
    int duplicatesNewKey = 0;
    int lost = 0;
    // Messages the broker sent the gateway that it never needed (machine values).
    int unwanted = 0;
};

struct Arrival {
    QString what;  // recipient and text
    QString key;
    QString content;  // the whole text as sent, link or code included
};

std::ostream& operator<<(std::ostream& out, const Tally& t)
{
    return out << "delivered " << t.delivered << " / duplicates (same key) " << t.duplicatesSameKey
               << " / duplicates (new key) " << t.duplicatesNewKey << " / lost " << t.lost << " / unwanted "
               << t.unwanted;
}

// A plant whose gateway runs in the test's process, on a clock the test may step.
struct FaultPlant : Plant {
    SteppedClock clock;
    std::unique_ptr<notify::Gateway> here;

    FaultPlant() { sms.honourKeys(); }
    ~FaultPlant() { here.reset(); }

    void startGatewayHere()
    {
        here = std::make_unique<notify::Gateway>(notify::readGatewayConfig(writeGatewayConfig()), clock);
    }

    // Every mail and SMS the sinks took, in the order they came: an SMS the sink refused (a 503,
    // or a 422 for a key it knows with another text) is not delivered.
    std::vector<Arrival> arrivals() const
    {
        std::vector<Arrival> out;
        for (const SmtpSink::Mail& m : smtp.mails())
            out.push_back({m.recipients.value(0) + u' ' + m.subject(), m.header("Message-ID"), m.body()});
        for (const HttpSink::Request& r : sms.requests()) {
            if (r.status < 200 || r.status >= 300)
                continue;
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            const QString text = o.value(QLatin1String("text")).toString();
            out.push_back(
                {o.value(QLatin1String("to")).toString() + u' ' + text.section(QLatin1String(" Reply "), 0, 0),
                 r.header("Idempotency-Key"), text});
        }
        return out;
    }

    // Waits until the expected messages have come (or the time is up), gives a wrong retry or
    // duplicate time to show itself, and counts.
    Tally tally(const QHash<QString, int>& expected, int timeoutMs = 20000)
    {
        const auto count = [&] {
            QHash<QString, int> accepted;
            QHash<QString, QString> known;  // key -> what and content first sent under it
            Tally t;
            for (const Arrival& a : arrivals()) {
                const QString content = a.what + u'\n' + a.content;
                const auto k = known.constFind(a.key);
                if (k == known.constEnd()) {
                    known.insert(a.key, content);
                    ++accepted[a.what];
                } else if (*k == content) {
                    ++t.duplicatesSameKey;
                }
                // The same key with another content is refused: it counts for nothing.
            }
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                const int got = accepted.value(it.key());
                t.delivered += std::min(got, it.value());
                t.lost += std::max(0, it.value() - got);
            }
            for (auto it = accepted.begin(); it != accepted.end(); ++it)
                t.duplicatesNewKey += std::max(0, it.value() - expected.value(it.key()));
            return t;
        };
        eventually([&] { return count().lost == 0; }, timeoutMs);
        QThread::msleep(1500);
        return count();
    }

    std::string logs() const
    {
        QString arrived;
        for (const Arrival& a : arrivals())
            arrived += a.key + QStringLiteral(": ") + a.what + u'\n';
        // The logs of gateways that ran as processes of their own.
        QString gateways;
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("notify*.log")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                gateways += QStringLiteral("--- %1:\n%2\n").arg(name, QString::fromUtf8(f.readAll().right(3000)));
        }
        return QStringLiteral("--- arrived:\n%1--- broker:\n%2\n%3")
            .arg(arrived, broker.log().right(3000), gateways)
            .toStdString();
    }
};

QJsonArray list(std::initializer_list<const char*> items)
{
    QJsonArray a;
    for (const char* i : items)
        a.append(QLatin1String(i));
    return a;
}

const QString mailRequest = QStringLiteral("12|Alarm:7 Oil pressure low");
const QString mailSubject = QStringLiteral("M1 Alarm:7 Oil pressure low");

// Machine M1 mails to the shift, machine M2 sends an SMS to one number; with escalation, each
// chain's steps follow one second apart.
void configureMachines(FaultPlant& plant, bool escalation)
{
    QJsonObject m1{{QStringLiteral("Mail 1"), list({"shift@plant.test"})}};
    QJsonObject m2{{QStringLiteral("SMS 1"), list({"+491700001"})}};
    if (escalation) {
        m1.insert(
            QStringLiteral("escalation"),
            QJsonArray{QJsonObject{{QStringLiteral("after"), 1}, {QStringLiteral("Mail"), list({"lead@plant.test"})}},
                       QJsonObject{{QStringLiteral("after"), 1}, {QStringLiteral("Mail"), list({"boss@plant.test"})}}});
        m2.insert(QStringLiteral("escalation"),
                  QJsonArray{QJsonObject{{QStringLiteral("after"), 1}, {QStringLiteral("SMS"), list({"+491700009"})}}});
    }
    plant.gatewayChanges.insert(QStringLiteral("machines"),
                                QJsonObject{{QStringLiteral("M1"), m1}, {QStringLiteral("M2"), m2}});
    plant.gatewayChanges.insert(
        QStringLiteral("acknowledgement"),
        QJsonObject{{QStringLiteral("listen"), QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort())}});
}

QString mailTo(const char* recipient, const QString& subject = mailSubject)
{
    return QStringLiteral("<%1> %2").arg(QLatin1String(recipient), subject);
}

Tally escalationStepsHaveKeysOfTheirOwn(FaultPlant& plant)
{
    configureMachines(plant, true);
    EXPECT_TRUE(plant.smtp.start());
    plant.startGatewayHere();
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
    p1->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("11|Alarm:3 Press stopped")));
    return plant.tally({{mailTo("shift@plant.test"), 1},
                        {mailTo("lead@plant.test"), 1},
                        {mailTo("boss@plant.test"), 1},
                        {QStringLiteral("+491700001 M2 Alarm:3 Press stopped"), 1},
                        {QStringLiteral("+491700009 M2 Alarm:3 Press stopped"), 1}});
}

Tally anSmsRetriedSendsTheSameText(FaultPlant& plant)
{
    configureMachines(plant, false);
    plant.sms.answer(503);
    plant.startGatewayHere();
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("11|Alarm:3 Press stopped")));
    EXPECT_TRUE(eventually([&] { return !plant.sms.requests().empty(); }));
    plant.sms.answer(200);
    return plant.tally({{QStringLiteral("+491700001 M2 Alarm:3 Press stopped"), 1}});
}

Tally aRequestWaitingWhenTheBrokerCrashesIsNotLost(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    auto p1 = plant.panel(QStringLiteral("P1"));
    // Written while no gateway runs; the broker crashes before it saves it.
    p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
    EXPECT_TRUE(p1->connection().waitPublished(5000));
    plant.broker.crash();
    EXPECT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    EXPECT_TRUE(eventually([&] { return p1->connection().waitSynchronised(100); }));
    plant.startGatewayHere();
    return plant.tally({{mailTo("shift@plant.test"), 1}});
}

Tally aRequestTakenBeforeABrokerCrashIsNotMailedAgainWhenItComesBack(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
    EXPECT_TRUE(p1->connection().waitPublished(5000));
    // The broker's autosave keeps the request; then the gateway takes it and empties the variable,
    // and the broker crashes before its next save.
    EXPECT_TRUE(plant.broker.save()) << plant.broker.log().toStdString();
    plant.startGatewayHere();
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")) && plant.smtp.mails().size() == 1; }));
    QThread::msleep(500);
    plant.broker.crash();
    EXPECT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    // The request is back on the broker; the gateway finds it again and empties it once more.
    EXPECT_TRUE(eventually([&] { return p1->connection().waitSynchronised(100); }));
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")); }));
    QThread::msleep(1500);
    return plant.tally({{mailTo("shift@plant.test"), 1}});
}

Tally theSameTextWrittenAgainIsANewRequest(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    plant.startGatewayHere();
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
    EXPECT_TRUE(eventually([&] { return Plant::taken(*p1, QStringLiteral("M1")) && plant.smtp.mails().size() == 1; }));
    p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
    return plant.tally({{mailTo("shift@plant.test"), 2}});
}

Tally requestsWrittenWhileTheGatewayWasAwayAmongManyMachineValuesAreTaken(FaultPlant& plant)
{
    // Each message the broker hands a client is a line of its log.
    plant.broker.stop();
    plant.broker.restrict(QStringLiteral("listener {port} 127.0.0.1\nallow_anonymous true\nlog_type debug"));
    EXPECT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    // A plant's machine values, retained, and five requests written while no gateway runs.
    constexpr int panels = 5, values = 300;
    hmi::BrokerConnection feed(plant.settings(), QStringLiteral("plc-gw"), {}, [](const auto&) {});
    feed.start();
    EXPECT_TRUE(feed.waitSynchronised(10000));
    QHash<QString, int> expected;
    for (int p = 1; p <= panels; ++p) {
        const QString panel = QStringLiteral("P%1").arg(p);
        for (int v = 0; v < values; ++v)
            feed.publish(hmi::variableTopic(panel, QStringLiteral("Ch1.T_value<.v%1>").arg(v)),
                         hmi::encodeVariablePayload(Value(v)), true);
        const QString text = QStringLiteral("12|Alarm:%1 Line %1 stopped").arg(p);
        feed.publish(hmi::variableTopic(panel, requestVariable(QStringLiteral("M1"))),
                     hmi::encodeVariablePayload(Value(text)), true);
        expected.insert(mailTo("shift@plant.test", QStringLiteral("M1 Alarm:%1 Line %1 stopped").arg(p)), 1);
    }
    EXPECT_TRUE(feed.waitPublished(20000));
    plant.startGatewayHere();
    Tally t = plant.tally(expected);
    for (const QString& line : plant.broker.log().split(u'\n'))
        if (line.contains(QLatin1String("Sending PUBLISH to tavro-notify-")) && line.contains(QLatin1String("T_value")))
            ++t.unwanted;
    return t;
}

// The plant's CA and the broker's certificate for 127.0.0.1, made by openssl in the folder.
bool makeBrokerCertificate(const QString& folder)
{
    const auto run = [&](const QStringList& arguments) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(QStringLiteral("openssl"), arguments);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    return run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                QStringLiteral("/CN=Plant CA"), QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                QStringLiteral("-out"), QStringLiteral("ca.pem")}) &&
           run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=broker"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                QStringLiteral("broker.key"), QStringLiteral("-out"), QStringLiteral("broker.csr")}) &&
           run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("broker.csr"),
                QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("30"),
                QStringLiteral("-copy_extensions"), QStringLiteral("copy"), QStringLiteral("-out"),
                QStringLiteral("broker.pem")});
}

Tally overTlsABrokerStillAwayAtTheFirstRetryIsReconnectedByTheBackOff(FaultPlant& plant)
{
    const QString d = plant.dir.path();
    EXPECT_TRUE(makeBrokerCertificate(d));
    plant.broker.stop();
    plant.broker.restrict(QStringLiteral("listener {port} 127.0.0.1\nallow_anonymous true\ncafile %1/ca.pem\n"
                                         "certfile %1/broker.pem\nkeyfile %1/broker.key")
                              .arg(d));
    EXPECT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    configureMachines(plant, false);
    // A keep-alive far longer than the row waits: only the back-off brings the gateway back.
    plant.gatewayChanges.insert(
        QStringLiteral("broker"),
        QJsonObject{
            {QStringLiteral("address"), plant.broker.address()},
            {QStringLiteral("keepalive"), 120},
            {QStringLiteral("tls"), QJsonObject{{QStringLiteral("ca"), d + QStringLiteral("/ca.pem")}}},
            {QStringLiteral("reconnect"), QJsonObject{{QStringLiteral("min"), 1}, {QStringLiteral("max"), 4}}}});
    EXPECT_TRUE(plant.smtp.start());
    plant.startGatewayHere();
    hmi::BrokerSettings tls = plant.settings();
    tls.caFile = d + QStringLiteral("/ca.pem");
    {
        hmi::BrokerVariables first(tls, QStringLiteral("P1"));
        EXPECT_TRUE(first.connection().waitSynchronised(10000));
        first.write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:1 Before")));
        EXPECT_TRUE(eventually([&] { return plant.smtp.mails().size() == 1; }));
    }
    // Away for longer than the first wait of the back-off.
    plant.broker.stop();
    QThread::msleep(2500);
    EXPECT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    hmi::BrokerVariables later(tls, QStringLiteral("P2"));
    EXPECT_TRUE(later.connection().waitSynchronised(10000));
    later.write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:2 After")));
    return plant.tally({{mailTo("shift@plant.test", QStringLiteral("M1 Alarm:1 Before")), 1},
                        {mailTo("shift@plant.test", QStringLiteral("M1 Alarm:2 After")), 1}});
}

Tally aWallClockSteppedBackAnHourHoldsUpNoRetryAndNoEscalation(FaultPlant& plant)
{
    configureMachines(plant, false);
    plant.gatewayChanges.insert(
        QStringLiteral("machines"),
        QJsonObject{{QStringLiteral("M1"),
                     QJsonObject{{QStringLiteral("Mail 1"), list({"shift@plant.test"})},
                                 {QStringLiteral("escalation"),
                                  QJsonArray{QJsonObject{{QStringLiteral("after"), 3},
                                                         {QStringLiteral("Mail"), list({"lead@plant.test"})}}}}}},
                    {QStringLiteral("M2"), QJsonObject{{QStringLiteral("SMS 1"), list({"+491700001"})}}}});
    plant.gatewayChanges.insert(QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 3},
                                                                     {QStringLiteral("max"), 3},
                                                                     {QStringLiteral("attempts"), 10},
                                                                     {QStringLiteral("timeout"), 10}});
    EXPECT_TRUE(plant.smtp.start());
    plant.sms.answer(503);
    plant.startGatewayHere();
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
    p1->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("11|Alarm:3 Press stopped")));
    EXPECT_TRUE(eventually([&] { return !plant.sms.requests().empty() && !plant.smtp.mails().empty(); }));
    // A retry and an escalation step are due in three seconds when the wall clock goes back.
    plant.clock.stepWall(-3600);
    plant.sms.answer(200);
    return plant.tally({{mailTo("shift@plant.test"), 1},
                        {mailTo("lead@plant.test"), 1},
                        {QStringLiteral("+491700001 M2 Alarm:3 Press stopped"), 1}});
}

// The outcome each panel's broker holds for its machine, as a panel that connects now reads it.
class OutcomeWatcher {
public:
    explicit OutcomeWatcher(const hmi::BrokerSettings& broker)
        : connection_(broker, QStringLiteral("outcome-watcher"), {QByteArray("tavro/+/notify/outcome/+")},
                      [this](const hmi::BrokerConnection::Message& m) {
                          const auto address = hmi::parseOutcomeTopic(m.topic);
                          if (!address || m.payload.isEmpty())
                              return;
                          const auto outcome =
                              decodeOutcome(hmi::decodeVariablePayload(m.payload, address->name).toText());
                          std::lock_guard lock(mutex_);
                          if (outcome)
                              states_.insert(address->panel, outcome->state);
                      })
    {
        connection_.start();
    }
    bool ready(int timeoutMs = 10000) { return connection_.waitSynchronised(timeoutMs); }
    // Panels whose outcome is in that state.
    int count(const QString& state) const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(states_.begin(), states_.end(), state));
    }
    QString state(const QString& panel) const
    {
        std::lock_guard lock(mutex_);
        return states_.value(panel);
    }

private:
    mutable std::mutex mutex_;
    QHash<QString, QString> states_;
    hmi::BrokerConnection connection_;
};

size_t ignoreAnswer(char*, size_t size, size_t count, void*) { return size * count; }

// The recipient confirms the link of a mail as the page's button does; the HTTP status.
long confirm(const QByteArray& link)
{
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, link.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ignoreAnswer);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    long status = 0;
    if (curl_easy_perform(c) == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    return status;
}

// 200 panels' requests are taken while the mail server is down; the broker stops (saving its
// retained messages, as with persistence) and the mails go out while it is away, so that every
// "sent" is owed to a broker that is not there. Once it is back, every panel reads "sent": the
// outcomes are the messages counted.
Tally outcomesOwedWhileTheBrokerRestartsArrive(FaultPlant& plant)
{
    constexpr int panels = 200;
    QDeadlineTimer deadline(90000);
    const auto left = [&] { return static_cast<int>(deadline.remainingTime()); };
    configureMachines(plant, false);
    plant.startGateway();
    OutcomeWatcher outcomes(plant.settings());
    EXPECT_TRUE(outcomes.ready());
    BurstPanels burst(QStringLiteral(TAVRO_PANEL_BURST), plant.dir.path(), plant.broker.address(), QStringLiteral("R"),
                      panels, QStringLiteral("12|Alarm:{panel} Restart {round}.{panel}"));
    EXPECT_TRUE(burst.start(left()) && burst.request(left()));
    EXPECT_TRUE(eventually([&] { return outcomes.count(QStringLiteral("pending")) == panels; }, left()))
        << burst.logs().toStdString();
    plant.broker.stop();
    EXPECT_TRUE(plant.smtp.start());
    static const QRegularExpression sent(QStringLiteral("request \\S+ Mail 1 #1 sent"));
    EXPECT_TRUE(eventually([&] { return plant.gateway->log().count(sent) == panels; }, left()))
        << plant.gateway->log().right(3000).toStdString();
    EXPECT_TRUE(plant.broker.start());
    eventually([&] { return outcomes.count(QStringLiteral("sent")) == panels; }, left());
    const int arrived = outcomes.count(QStringLiteral("sent"));
    return Tally{arrived, 0, 0, panels - arrived, 0};
}

// A recipient acknowledges a mail and the gateway process is killed (-9) the moment the endpoint
// has answered; with the broker away, stopped just before, the outcome cannot have gone out
// before the kill. After the restart the panel reads "acknowledged": the outcome is the message
// counted.
Tally anOutcomeAcknowledgedRightBeforeAKillArrives(FaultPlant& plant, bool brokerAway)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    plant.startGateway();
    OutcomeWatcher outcomes(plant.settings());
    EXPECT_TRUE(outcomes.ready());
    {
        auto p1 = plant.panel(QStringLiteral("P1"));
        p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
        EXPECT_TRUE(eventually([&] { return outcomes.state(QStringLiteral("P1")) == QLatin1String("sent"); }))
            << plant.gateway->log().toStdString();
    }
    if (plant.smtp.mails().empty())
        return Tally{0, 0, 0, 1, 0};
    static const QRegularExpression linkPattern(QStringLiteral("(http://\\S+/ack/[A-Za-z0-9_-]+)"));
    const QByteArray link = linkPattern.match(plant.smtp.mails().front().body()).captured(1).toUtf8();
    if (brokerAway)
        plant.broker.stop();
    EXPECT_EQ(confirm(link), 200);
    plant.gateway->kill();
    if (brokerAway) {
        EXPECT_TRUE(plant.broker.start());
    }
    plant.startGateway();
    const bool arrived =
        eventually([&] { return outcomes.state(QStringLiteral("P1")) == QLatin1String("acknowledged"); });
    EXPECT_TRUE(arrived) << plant.gateway->log().toStdString();
    return Tally{arrived ? 1 : 0, 0, 0, arrived ? 0 : 1, 0};
}

Tally anOutcomeAcknowledgedRightBeforeAKillArrivesWithTheBrokerUp(FaultPlant& plant)
{
    return anOutcomeAcknowledgedRightBeforeAKillArrives(plant, false);
}

Tally anOutcomeAcknowledgedRightBeforeAKillArrivesWithTheBrokerAway(FaultPlant& plant)
{
    return anOutcomeAcknowledgedRightBeforeAKillArrives(plant, true);
}

// Several gateways on one broker, sharing an outbox in PostgreSQL, each a process of its own. A
// burst: panel N of many writes "Alarm:N" once, and each is mailed to the shift.
constexpr int burstPanels = 1000;

QHash<QString, int> burstMails(int panels)
{
    QHash<QString, int> expected;
    for (int i = 1; i <= panels; ++i)
        expected.insert(mailTo("shift@plant.test", QStringLiteral("M1 Alarm:%1 Burst 0.%1").arg(i)), 1);
    return expected;
}

// Where in a burst or a chain something happens: a random point, said in the test's output so
// that a failing run can be told apart.
int randomPointMs(int withinMs)
{
    static std::mt19937 random(std::random_device{}());
    const int at = static_cast<int>(random() % static_cast<unsigned>(withinMs));
    std::cout << "  (at " << at << " ms)" << std::endl;
    return at;
}

// Runs the burst on the plant's gateways, doing `meanwhile` at a random point of it.
void burst(FaultPlant& plant, int panels, const std::function<void()>& meanwhile)
{
    BurstPanels panelsOnBroker(QStringLiteral(TAVRO_PANEL_BURST), plant.dir.path(), plant.broker.address(),
                               QStringLiteral("B"), panels, QStringLiteral("12|Alarm:{panel} Burst {round}.{panel}"));
    EXPECT_TRUE(panelsOnBroker.start(30000)) << panelsOnBroker.logs().toStdString();
    std::thread fault;
    if (meanwhile)
        fault = std::thread([at = randomPointMs(1500), &meanwhile] {
            QThread::msleep(at);
            meanwhile();
        });
    EXPECT_TRUE(panelsOnBroker.request(60000)) << panelsOnBroker.logs().toStdString();
    if (fault.joinable())
        fault.join();
}

Tally twoGatewaysOnOneBrokerMailEachRequestOnce(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    SharedGateways gateways(plant, 2);
    EXPECT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    burst(plant, 50, {});
    return plant.tally(burstMails(50));
}

Tally aGatewayOfThreeKilledAtARandomPointOfABurstLosesNothing(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    SharedGateways gateways(plant, 3);
    EXPECT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    const int victim = randomPointMs(3000) / 1000;
    burst(plant, burstPanels, [&] { gateways[victim].kill(); });
    return plant.tally(burstMails(burstPanels), 90000);
}

Tally theDatabaseRestartedInTheMiddleOfABurstLosesNothing(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    SharedGateways gateways(plant, 2);
    EXPECT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    burst(plant, burstPanels, [&] {
        gateways.db.crash();
        EXPECT_TRUE(gateways.db.start()) << gateways.db.log().toStdString();
    });
    return plant.tally(burstMails(burstPanels), 90000);
}

Tally theBrokerRestartedInTheMiddleOfABurstOnTwoGatewaysLosesNothing(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    SharedGateways gateways(plant, 2);
    EXPECT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    // Once every panel has written (the burst's panels end at a write that finds the broker
    // away), at a random point of the gateways' work the broker is stopped as systemd stops it:
    // it saves what it retains (persistence) and comes back with it.
    burst(plant, burstPanels, {});
    QThread::msleep(randomPointMs(800));
    plant.broker.stop();
    EXPECT_TRUE(plant.broker.start()) << plant.broker.log().toStdString();
    return plant.tally(burstMails(burstPanels), 90000);
}

Tally aGatewayCutOffFromTheDatabaseButNotTheBrokerLeavesItsRequestsToTheOther(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    SharedGateways gateways(plant, 2);
    EXPECT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    burst(plant, burstPanels, [&] { gateways.cutOff(1); });
    return plant.tally(burstMails(burstPanels), 90000);
}

Tally aGatewayKilledAtARandomPointOfAnEscalationChainLosesNoStep(FaultPlant& plant)
{
    configureMachines(plant, true);
    EXPECT_TRUE(plant.smtp.start());
    SharedGateways gateways(plant, 2);
    EXPECT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    auto p1 = plant.panel(QStringLiteral("P1"));
    p1->write(requestVariable(QStringLiteral("M1")), Value(mailRequest));
    p1->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("11|Alarm:3 Press stopped")));
    // The chains' steps follow a second apart.
    const int victim = randomPointMs(2000) / 1000;
    QThread::msleep(randomPointMs(3000));
    gateways[victim].kill();
    return plant.tally({{mailTo("shift@plant.test"), 1},
                        {mailTo("lead@plant.test"), 1},
                        {mailTo("boss@plant.test"), 1},
                        {QStringLiteral("+491700001 M2 Alarm:3 Press stopped"), 1},
                        {QStringLiteral("+491700009 M2 Alarm:3 Press stopped"), 1}},
                       60000);
}

// The same on ejabberd, which refuses shared subscriptions: each gateway takes every request and
// the shared outbox lets one send it. Then one gateway stops; the plant stays online and the
// other takes what comes next.
Tally twoGatewaysOnEjabberdMailEachRequestOnceAndOneStoppingLosesNothing(FaultPlant& plant)
{
    configureMachines(plant, false);
    EXPECT_TRUE(plant.smtp.start());
    EjabberdProcess ejabberd(plant.dir.path());
    EXPECT_TRUE(ejabberd.start()) << ejabberd.log().toStdString();
    // ejabberd wants a name at the login, and takes any.
    const auto login = [&](const QString& name) {
        hmi::BrokerSettings s;
        hmi::setBrokerAddress(s, ejabberd.address());
        s.username = name;
        s.password = QStringLiteral("anyone");
        s.reconnectMinSeconds = 1;
        s.reconnectMaxSeconds = 2;
        s.keepAliveSeconds = 5;
        return s;
    };
    SharedGateways gateways(plant, 2, [&](int i) {
        return QJsonObject{{QStringLiteral("broker"),
                            QJsonObject{{QStringLiteral("address"), ejabberd.address()},
                                        {QStringLiteral("username"), QStringLiteral("gw-%1").arg(i)},
                                        {QStringLiteral("password"), QStringLiteral("anyone")},
                                        {QStringLiteral("reconnect"),
                                         QJsonObject{{QStringLiteral("min"), 1}, {QStringLiteral("max"), 2}}}}}};
    });
    EXPECT_TRUE(gateways.startAll()) << gateways.logs().toStdString();
    QHash<QString, int> expected;
    std::vector<std::unique_ptr<hmi::BrokerVariables>> panels;
    const auto request = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            const QString name = QStringLiteral("P%1").arg(i);
            if (static_cast<int>(panels.size()) < i) {
                panels.push_back(std::make_unique<hmi::BrokerVariables>(login(name), name));
                EXPECT_TRUE(panels.back()->connection().waitSynchronised(10000));
            }
            panels[static_cast<size_t>(i - 1)]->write(requestVariable(QStringLiteral("M1")),
                                                      Value(QStringLiteral("12|Alarm:%1 Line %1 stopped").arg(i)));
            expected.insert(mailTo("shift@plant.test", QStringLiteral("M1 Alarm:%1 Line %1 stopped").arg(i)), 1);
        }
    };
    request(1, 20);
    EXPECT_TRUE(eventually([&] {
        return std::all_of(panels.begin(), panels.end(),
                           [](const auto& p) { return Plant::taken(*p, QStringLiteral("M1")); });
    })) << gateways.logs().toStdString()
        << ejabberd.log().right(3000).toStdString();
    EXPECT_TRUE(panels.front()->read(gatewayOnlineVariable()).toBool());
    gateways[0].stop();
    QThread::msleep(500);
    EXPECT_TRUE(panels.front()->read(gatewayOnlineVariable()).toBool()) << "one of two gateways is still up";
    request(21, 25);
    return plant.tally(expected, 60000);
}

struct FaultCase {
    const char* name;
    Tally (*run)(FaultPlant&);
};

const FaultCase faults[] = {
    {"escalationStepsOfAMailAndAnSmsHaveKeysOfTheirOwn", escalationStepsHaveKeysOfTheirOwn},
    {"anSmsRetriedAfterARefusalSendsTheSameTextUnderItsKey", anSmsRetriedSendsTheSameText},
    {"aRequestWaitingWhenTheBrokerCrashesIsNotLost", aRequestWaitingWhenTheBrokerCrashesIsNotLost},
    {"aRequestTakenBeforeABrokerCrashIsNotMailedAgainWhenItComesBack",
     aRequestTakenBeforeABrokerCrashIsNotMailedAgainWhenItComesBack},
    {"theSameTextWrittenAgainIsANewRequest", theSameTextWrittenAgainIsANewRequest},
    {"requestsWrittenWhileTheGatewayWasAwayAmongManyMachineValuesAreTakenAndNoMachineValueReachesIt",
     requestsWrittenWhileTheGatewayWasAwayAmongManyMachineValuesAreTaken},
    {"overTlsABrokerStillAwayAtTheFirstRetryIsReconnectedByTheBackOff",
     overTlsABrokerStillAwayAtTheFirstRetryIsReconnectedByTheBackOff},
    {"aWallClockSteppedBackAnHourHoldsUpNoRetryAndNoEscalation",
     aWallClockSteppedBackAnHourHoldsUpNoRetryAndNoEscalation},
    {"twoHundredOutcomesOwedWhileTheBrokerRestartsWithPersistenceArrive", outcomesOwedWhileTheBrokerRestartsArrive},
    {"anOutcomeAcknowledgedRightBeforeTheGatewayIsKilledArrives",
     anOutcomeAcknowledgedRightBeforeAKillArrivesWithTheBrokerUp},
    {"anOutcomeAcknowledgedRightBeforeTheGatewayIsKilledWithTheBrokerAwayArrives",
     anOutcomeAcknowledgedRightBeforeAKillArrivesWithTheBrokerAway},
    {"twoGatewaysOnOneBrokerMailEachRequestOnce", twoGatewaysOnOneBrokerMailEachRequestOnce},
    {"aGatewayOfThreeKilledAtARandomPointOfABurstLosesNothing",
     aGatewayOfThreeKilledAtARandomPointOfABurstLosesNothing},
    {"theDatabaseRestartedInTheMiddleOfABurstLosesNothing", theDatabaseRestartedInTheMiddleOfABurstLosesNothing},
    {"theBrokerRestartedInTheMiddleOfABurstOnTwoGatewaysLosesNothing",
     theBrokerRestartedInTheMiddleOfABurstOnTwoGatewaysLosesNothing},
    {"aGatewayCutOffFromTheDatabaseButNotTheBrokerLeavesItsRequestsToTheOther",
     aGatewayCutOffFromTheDatabaseButNotTheBrokerLeavesItsRequestsToTheOther},
    {"twoGatewaysOnEjabberdMailEachRequestOnceAndOneStoppingLosesNothing",
     twoGatewaysOnEjabberdMailEachRequestOnceAndOneStoppingLosesNothing},
    {"aGatewayKilledAtARandomPointOfAnEscalationChainLosesNoStep",
     aGatewayKilledAtARandomPointOfAnEscalationChainLosesNoStep},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class PlantFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PlantFaults, everyMessageArrivesOnceUnderItsOwnKey)
{
    FaultPlant plant;
    const Tally t = GetParam().run(plant);
    std::cout << "| " << GetParam().name << " | " << t << " |" << std::endl;
    RecordProperty("tally", ::testing::PrintToString(t.delivered) + "/" +
                                ::testing::PrintToString(t.duplicatesSameKey) + "/" + ::testing::PrintToString(t.lost));
    EXPECT_EQ(t.lost, 0) << t << "\n" << plant.logs();
    EXPECT_EQ(t.duplicatesNewKey, 0) << t << "\n" << plant.logs();
    EXPECT_EQ(t.unwanted, 0) << t << "\n" << plant.logs();
}

INSTANTIATE_TEST_SUITE_P(Plant, PlantFaults, ::testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv)
{
    // The gateway's acknowledgement endpoint runs an event loop of its own, for which Qt wants an
    // application.
    QCoreApplication application(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
