// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Acknowledgement and escalation against the real parts on loopback ports: a mosquitto broker,
// the SMTP and SMS sinks, and the gateway with its HTTP endpoint, run in the test's process so
// that its clock is the test's: an hour of escalation passes in a second. A restart is the
// gateway ended and made again on the same outbox.
#include "apps/notify/audit_export.h"
#include "apps/notify/gateway.h"
#include "src/shared/notification_outcome.h"
#include "tests/plant/loopback.h"
#include "tests/plant/manual_clock.h"
#include "tests/plant/plant_fixture.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <limits>
#include <QRegularExpression>

#include <curl/curl.h>

namespace tavro::testing {
namespace {

using namespace tavro::notify;

// Drives a gateway from both ends: a panel writes requests to the broker, and an HTTP client
// follows the links and reply codes that come out in mail and SMS. EscalationPlant holds the
// broker, the sinks, the clock and the gateway, and writes the configuration the gateway reads.
// The tests move time only by advancing that clock, then wait in real time until a mail, a status
// report or an outcome shows that the gateway has acted. Something that must not happen is checked
// after such a visible event. A test has to reset the gateway before it starts another on the same
// plant.
struct HttpAnswer {
    long status = 0;
    QString body;
};

// The write callback of libcurl, called once for each piece of a body. Returning anything but the
// full byte count would make libcurl abort the transfer as a write error.
size_t collect(char* data, size_t size, size_t count, void* to)
{
    static_cast<QByteArray*>(to)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// One request as a mail client's browser or an SMS gateway makes it.
HttpAnswer http(const QString& method, const QString& url, const QByteArray& body = {},
                const QByteArray& authorization = {})
{
    CURL* c = curl_easy_init();
    QByteArray received;
    const QByteArray u = url.toUtf8(), m = method.toUtf8();
    curl_slist* headers = nullptr;
    // Left out altogether when empty, so that a request without any credentials can be made.
    if (!authorization.isEmpty())
        headers = curl_slist_append(headers, ("Authorization: " + authorization).constData());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    // This sets only the method's word. The body of a POST comes from the POSTFIELDS options
    // below.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, m.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    if (method == QLatin1String("POST")) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        // The size is given because libcurl would otherwise measure the body with strlen. libcurl
        // does not copy the bytes, so the body has to live until the transfer is done, as the
        // parameter does.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    HttpAnswer a;
    // A failed transfer leaves the status at 0, which matches none of the codes the tests expect.
    if (curl_easy_perform(c) == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
    // Only now: libcurl reads the header list during the transfer and does not free it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    a.body = QString::fromUtf8(received);
    return a;
}

// Tuesday 2025-03-04 09:00 in Berlin.
constexpr std::int64_t tuesdayMorning = 1'741'075'200'000;

// Members are made in this order and destroyed in reverse. The broker needs the folder's path, and
// the gateway works with the broker, the sinks and the clock, so it is declared after them and
// goes before them.
struct EscalationPlant {
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    HttpSink sms;
    ManualClock clock{tuesdayMorning};
    // Chosen once for each plant and not at each start, so that a link mailed before a restart
    // still leads to the gateway that comes after it.
    std::uint16_t endpointPort = freeLoopbackPort();
    std::unique_ptr<Gateway> gateway;
    std::unique_ptr<StatusWatcher> status;
    std::unique_ptr<hmi::BrokerVariables> panel;

    // EXPECT and not ASSERT, since a constructor cannot use the fatal assertions of GoogleTest. A
    // part that did not start fails the test, though its body still runs.
    EscalationPlant()
    {
        EXPECT_TRUE(broker.start()) << broker.log().toStdString();
        EXPECT_TRUE(smtp.start());
        EXPECT_TRUE(sms.start());
    }

    hmi::BrokerSettings settings() const { return testBrokerSettings(broker); }

    // Goes through a file and the gateway's own reader, so the configuration is tested in its JSON
    // form. Each call gives the same settings and the same outbox, which is what lets a restarted
    // gateway carry on and a test open the outbox itself.
    GatewayConfig config()
    {
        // M1 mails the shift first, then the step "Shift lead" after 1800 s, then a step without a
        // name another 1800 s later, 3600 s in all, which goes to whoever the roster has on duty.
        // M2 sends an SMS and has one step after 1800 s. Links expire after 7200 s, later than
        // both steps of M1, so the links of all three recipients can still be valid together. The
        // roster lists Tuesday, the day on which the clock starts.
        const QJsonObject c{
            {QStringLiteral("broker"), QJsonObject{{QStringLiteral("address"), broker.address()}}},
            {QStringLiteral("outbox"), QStringLiteral("outbox.sqlite")},
            {QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), smtp.url()},
                                                 {QStringLiteral("from"), QStringLiteral("panels@plant.test")}}},
            {QStringLiteral("sms"), QJsonObject{{QStringLiteral("url"), sms.url()}}},
            {QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.2}, {QStringLiteral("max"), 1}}},
            {QStringLiteral("timezone"), QStringLiteral("Europe/Berlin")},
            {QStringLiteral("acknowledgement"),
             QJsonObject{{QStringLiteral("listen"), QStringLiteral("127.0.0.1:%1").arg(endpointPort)},
                         {QStringLiteral("expiry"), 7200},
                         {QStringLiteral("webhook_token"), QStringLiteral("hook-secret")}}},
            {QStringLiteral("rosters"),
             QJsonObject{
                 {QStringLiteral("maintenance"),
                  QJsonObject{
                      {QStringLiteral("shifts"),
                       QJsonArray{QJsonObject{
                           {QStringLiteral("days"),
                            QJsonArray{QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed")}},
                           {QStringLiteral("Mail"),
                            QJsonArray{QJsonObject{{QStringLiteral("to"), QStringLiteral("maint@plant.test")},
                                                   {QStringLiteral("name"), QStringLiteral("Max Roth")}}}}}}}}}}},
            {QStringLiteral("machines"),
             QJsonObject{
                 {QStringLiteral("M1"),
                  QJsonObject{{QStringLiteral("Mail 1"), QJsonArray{QStringLiteral("shift@plant.test")}},
                              {QStringLiteral("escalation"),
                               QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Shift lead")},
                                                      {QStringLiteral("after"), 1800},
                                                      {QStringLiteral("Mail"),
                                                       QJsonArray{QJsonObject{
                                                           {QStringLiteral("to"), QStringLiteral("lead@plant.test")},
                                                           {QStringLiteral("name"), QStringLiteral("Lena Koch")},
                                                           {QStringLiteral("language"), QStringLiteral("de")}}}}},
                                          QJsonObject{{QStringLiteral("after"), 1800},
                                                      {QStringLiteral("roster"), QStringLiteral("maintenance")}}}}}},
                 {QStringLiteral("M2"),
                  QJsonObject{
                      {QStringLiteral("SMS 1"), QJsonArray{QStringLiteral("+49 170 0001")}},
                      {QStringLiteral("escalation"),
                       QJsonArray{QJsonObject{{QStringLiteral("after"), 1800},
                                              {QStringLiteral("SMS"), QJsonArray{QStringLiteral("+491709")}}}}}}}}}};
        const QString file = dir.filePath(QStringLiteral("notify.json"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(c).toJson());
        // Closing writes out what is still buffered, before the reader opens the same file.
        f.close();
        return readGatewayConfig(file);
    }

    void startGateway()
    {
        // An earlier gateway must have been reset by the caller. The assignment alone would make
        // the new one while the old one still held the endpoint's port and the outbox.
        gateway = std::make_unique<Gateway>(config(), clock);
        // The watcher and the panel are made on the first start only. They outlive a restart, so
        // reports() goes on counting over all the gateways of a test.
        if (!status) {
            status = std::make_unique<StatusWatcher>(settings());
            // A fatal assertion leaves only this function, which is why the callers wrap it in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(status->ready());
            panel = std::make_unique<hmi::BrokerVariables>(settings(), QStringLiteral("line1"));
            ASSERT_TRUE(panel->connection().waitSynchronised(10000));
        }
    }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(endpointPort); }

    void request(const QString& designation, const QString& text)
    {
        panel->write(requestVariable(designation), Value(text));
    }

    // Matches the address with or without angle brackets, in the order the sink lists the mails.
    std::vector<SmtpSink::Mail> mailsTo(const QString& recipient) const
    {
        std::vector<SmtpSink::Mail> out;
        for (const SmtpSink::Mail& m : smtp.mails())
            if (m.recipients.contains(QStringLiteral("<%1>").arg(recipient)) || m.recipients.contains(recipient))
                out.push_back(m);
        return out;
    }

    // The acknowledgement link of the first mail to a recipient, once it has come.
    QString linkTo(const QString& recipient)
    {
        // The wait may end without a mail, and EXPECT does not return, so the emptiness is tested
        // again before front() is used below.
        EXPECT_TRUE(eventually([&] { return !mailsTo(recipient).empty(); })) << recipient.toStdString();
        if (mailsTo(recipient).empty())
            return {};
        static const QRegularExpression link(QStringLiteral("(http://\\S+/ack/[A-Za-z0-9_-]+)"));
        // Empty when the mail holds no link, like the early return above; most callers check for
        // that.
        return link.match(mailsTo(recipient).front().body()).captured(1);
    }

    // No value stands for an outcome that cannot be read yet as well as for one that does not
    // decode. The callers poll this, so the exception of a variable not yet written must not get
    // out.
    std::optional<NotificationOutcome> outcome(const QString& designation) const
    {
        try {
            return decodeOutcome(panel->read(outcomeVariable(designation)).toText());
        } catch (const Failure&) {
            return std::nullopt;
        }
    }
};

// Reads the page twice, acknowledges once, tries again, and then shows by way of a second machine
// that M1's chain no longer runs.
TEST(Acknowledgement, aLinkAsksOnGetAndAcknowledgesOnPostOnceAndTheChainStops)
{
    EscalationPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    plant.request(QStringLiteral("M1"), QStringLiteral("12|Alarm:7 Oil pressure low"));
    const QString link = plant.linkTo(QStringLiteral("shift@plant.test"));
    ASSERT_TRUE(link.startsWith(plant.endpoint() + QStringLiteral("/ack/"))) << link.toStdString();

    // What a link prefetcher or a mail scanner does: it only reads the page.
    const HttpAnswer page = http(QStringLiteral("GET"), link);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains(QLatin1String("method=\"post\""))) << page.body.toStdString();
    EXPECT_TRUE(page.body.contains(QLatin1String("M1 Alarm:7 Oil pressure low")));
    EXPECT_EQ(http(QStringLiteral("GET"), link).status, 200);
    // Two reads of the page have been answered by now, and neither may count as an
    // acknowledgement.
    EXPECT_TRUE(plant.status->reports(QStringLiteral("acknowledged")).empty());

    EXPECT_EQ(http(QStringLiteral("POST"), link).status, 200);
    ASSERT_TRUE(eventually([&] { return !plant.status->reports(QStringLiteral("acknowledged")).empty(); }));
    EXPECT_EQ(plant.status->reports(QStringLiteral("acknowledged")).front().value(QLatin1String("by")).toString(),
              QStringLiteral("Mail 1 #1"));
    ASSERT_TRUE(eventually([&] {
        const auto o = plant.outcome(QStringLiteral("M1"));
        return o && o->state == QLatin1String("acknowledged");
    }));
    EXPECT_EQ(plant.outcome(QStringLiteral("M1"))->by, QStringLiteral("Mail 1 #1"));
    // The clock has not moved since the plant was made, so the time is exactly its start: 09:00 in
    // Berlin, 08:00 in UTC.
    EXPECT_EQ(plant.outcome(QStringLiteral("M1"))->at, QStringLiteral("2025-03-04T08:00:00Z"));

    const HttpAnswer again = http(QStringLiteral("POST"), link);
    // A link that has been used is gone (410), while a token that was never given out is not found
    // (404).
    EXPECT_EQ(again.status, 410);
    EXPECT_EQ(http(QStringLiteral("POST"), plant.endpoint() + QStringLiteral("/ack/not-a-token")).status, 404);

    // An hour later, another machine's request escalates: the acknowledged chain, due first,
    // would have escalated in the same round.
    plant.request(QStringLiteral("M2"), QStringLiteral("11|Alarm:7 Winder"));
    // M2's first SMS has to be out before the clock moves, so that its 1800 s begin before the
    // hour passes.
    ASSERT_TRUE(eventually([&] { return plant.sms.requests().size() == 1; }));
    plant.clock.advance(3600);
    // The second SMS proves that the gateway has worked through its due steps. Without that wait,
    // the empty mailbox checked next would prove nothing.
    ASSERT_TRUE(eventually([&] { return plant.sms.requests().size() == 2; }));
    EXPECT_TRUE(plant.mailsTo(QStringLiteral("lead@plant.test")).empty());
    EXPECT_EQ(plant.status->reports(QStringLiteral("acknowledged")).size(), 1u);
}

// The clock goes forward by exactly the configured 7200 s, so the last instant of the expiry
// already counts as expired, for reading as for acknowledging.
TEST(Acknowledgement, aLinkThatHasExpiredIsRefused)
{
    EscalationPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    plant.request(QStringLiteral("M1"), QStringLiteral("12|Alarm:7 Oil pressure low"));
    // Taken before the clock moves, since the mail must carry a link that was valid when it was
    // sent.
    const QString link = plant.linkTo(QStringLiteral("shift@plant.test"));
    plant.clock.advance(7200);
    EXPECT_EQ(http(QStringLiteral("GET"), link).status, 410);
    EXPECT_EQ(http(QStringLiteral("POST"), link).status, 410);
    EXPECT_TRUE(plant.status->reports(QStringLiteral("acknowledged")).empty());
}

TEST(Escalation, aNotificationNobodyAcknowledgesReachesTheNextStepsAcrossRestarts)
{
    EscalationPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    plant.request(QStringLiteral("M1"), QStringLiteral("12|Alarm:7 Oil pressure low"));
    ASSERT_TRUE(eventually([&] { return !plant.mailsTo(QStringLiteral("shift@plant.test")).empty(); }));
    // A mail in the sink does not show that the gateway has finished with it. The outcome "sent"
    // does, and only then is the gateway ended.
    ASSERT_TRUE(eventually([&] {
        const auto o = plant.outcome(QStringLiteral("M1"));
        return o && o->state == QLatin1String("sent");
    }));

    plant.gateway.reset();
    // 1799 s pass with no gateway running and 1 s with the new one. The step fires only if its
    // time is counted from before the restart, 1799 + 1 = 1800; counted from the restart, it would
    // be 1799 s short.
    plant.clock.advance(1799);
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    plant.clock.advance(1);
    const QString lead = plant.linkTo(QStringLiteral("lead@plant.test"));
    EXPECT_FALSE(lead.isEmpty());
    EXPECT_EQ(plant.mailsTo(QStringLiteral("lead@plant.test")).front().subject(),
              QStringLiteral("M1 Alarm:7 Oil pressure low"));
    // Exactly one: the restart must not repeat the step.
    EXPECT_EQ(plant.status->reports(QStringLiteral("escalated")).size(), 1u);

    // Restarted again between the first escalation and the second: the roster's on duty.
    plant.gateway.reset();
    // This time the whole wait passes while no gateway runs, so the step is already due when the
    // next one starts.
    plant.clock.advance(1800);
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    const QString maintenance = plant.linkTo(QStringLiteral("maint@plant.test"));
    ASSERT_FALSE(maintenance.isEmpty());
    EXPECT_EQ(http(QStringLiteral("POST"), maintenance).status, 200);
    ASSERT_TRUE(eventually([&] { return !plant.status->reports(QStringLiteral("acknowledged")).empty(); }));
    EXPECT_EQ(plant.status->reports(QStringLiteral("acknowledged")).front().value(QLatin1String("by")).toString(),
              QStringLiteral("Max Roth"));
    // Once acknowledged, a link of an earlier step tells who did.
    const HttpAnswer earlier = http(QStringLiteral("POST"), lead);
    // Another recipient's link still gets a page with 200 after the acknowledgement, whereas using
    // the same link twice gives 410.
    EXPECT_EQ(earlier.status, 200);
    EXPECT_TRUE(earlier.body.contains(QLatin1String("Already acknowledged")));
    EXPECT_TRUE(earlier.body.contains(QLatin1String("Max Roth")));
}

// The on-call scenarios, one row each on the injected clock: who gets the request and its steps,
// who acknowledges after how long, and what the panel's outcome, the status and a later look at
// the page say of them.
struct OnCallScenario {
    // Also becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    std::size_t steps;  // escalation steps that fire (half an hour each) before the acknowledgement
    const char* escalatedTo;  // the step the panel's outcome says it escalated to before; empty: none
    const char* acknowledger;  // whose link is used
    const char* by;  // what the outcome, the status and the page say of who acknowledged
};

class OnCall : public ::testing::TestWithParam<OnCallScenario> {};

// Lets the row's number of steps fire, acknowledges through the row's link, and then compares four
// accounts of it: the panel's outcome, the status reports, the page and the audit.
TEST_P(OnCall, scenario)
{
    const OnCallScenario& row = GetParam();
    EscalationPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    plant.request(QStringLiteral("M1"), QStringLiteral("12|Alarm:7 Oil pressure low"));
    const QString first = plant.linkTo(QStringLiteral("shift@plant.test"));
    ASSERT_FALSE(first.isEmpty());
    for (std::size_t fired = 1; fired <= row.steps; ++fired) {
        plant.clock.advance(1800);
        // Each step has to be reported before the clock moves on, so the next 1800 s start from a
        // step that has fired.
        ASSERT_TRUE(eventually([&] { return plant.status->reports(QStringLiteral("escalated")).size() == fired; }));
    }
    const QString link = plant.linkTo(QString::fromUtf8(row.acknowledger));
    ASSERT_FALSE(link.isEmpty());
    // True when the text is not empty: the first character of an empty one is the terminating
    // zero.
    if (*row.escalatedTo) {
        // The step's mail being sent does not hide the escalation from the panel.
        ASSERT_TRUE(eventually([&] { return plant.status->reports(QStringLiteral("sent")).size() >= 2; }));
        const auto o = plant.outcome(QStringLiteral("M1"));
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->state, QStringLiteral("escalated"));
        EXPECT_EQ(o->step, QString::fromUtf8(row.escalatedTo));
        ASSERT_FALSE(plant.status->reports(QStringLiteral("escalated")).empty());
        // The last report, since with two steps the first one names "Shift lead".
        EXPECT_EQ(plant.status->reports(QStringLiteral("escalated")).back().value(QLatin1String("step")).toString(),
                  QString::fromUtf8(row.escalatedTo));
    }
    EXPECT_EQ(http(QStringLiteral("POST"), link).status, 200);
    ASSERT_TRUE(eventually([&] {
        const auto o = plant.outcome(QStringLiteral("M1"));
        return o && o->state == QLatin1String("acknowledged");
    }));
    EXPECT_EQ(plant.outcome(QStringLiteral("M1"))->by, QString::fromUtf8(row.by));
    ASSERT_TRUE(eventually([&] { return !plant.status->reports(QStringLiteral("acknowledged")).empty(); }));
    EXPECT_EQ(plant.status->reports(QStringLiteral("acknowledged")).front().value(QLatin1String("by")).toString(),
              QString::fromUtf8(row.by));
    // The first recipient's page, opened afterwards, names who acknowledged.
    const HttpAnswer page = http(QStringLiteral("GET"), first);
    // Names are compared in escaped form, as they stand in the page's HTML.
    EXPECT_TRUE(page.body.contains(QString::fromUtf8(row.by).toHtmlEscaped())) << page.body.toStdString();
    // The audit has the request, its delivery, each step and the acknowledgement, with who.
    const QString audit = QString::fromUtf8(
        auditCsv(openOutbox(plant.config().outbox, plant.clock)->audit(0, std::numeric_limits<std::int64_t>::max()),
                 QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
    // Drops the heading line and keeps the second and third columns of each row, for example
    // "request,pending".
    QStringList events;
    for (const QString& line : audit.split(QLatin1String("\r\n"), Qt::SkipEmptyParts).mid(1))
        events << line.section(u',', 1, 2);
    // With two steps this makes seven events: the request and its delivery, an escalation and a
    // delivery for each step, and the acknowledgement. Without steps it makes three.
    QStringList expected = {QStringLiteral("request,pending"), QStringLiteral("delivery,sent")};
    for (std::size_t step = 1; step <= row.steps; ++step)
        expected << QStringLiteral("escalation,escalated") << QStringLiteral("delivery,sent");
    expected << QStringLiteral("acknowledgement,acknowledged");
    EXPECT_EQ(events, expected) << audit.toStdString();
    // Goes through csvField so that a name the export would quote is looked for in its quoted
    // form.
    EXPECT_TRUE(audit.contains(QStringLiteral(",%1,").arg(csvField(QString::fromUtf8(row.by))))) << audit.toStdString();
    if (*row.escalatedTo) {
        // The step is the last column, hence the line end in the pattern.
        EXPECT_TRUE(audit.contains(QStringLiteral(",%1\r\n").arg(QString::fromUtf8(row.escalatedTo))))
            << audit.toStdString();
    }
}

// The rows go one step further each time, 0, 1 and 2, so the clock stands at the start, half an
// hour and an hour later when the acknowledgement comes. They also cover the ways of naming: a
// recipient without a name goes by list and place, a step without one by its number.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, OnCall,
    ::testing::Values(OnCallScenario{"theFirstRecipientWithoutANameIsNamedByListAndPlace", 0, "", "shift@plant.test",
                                     "Mail 1 #1"},
                      OnCallScenario{"aNamedStepFiresAndItsNamedRecipientAcknowledges", 1, "Shift lead",
                                     "lead@plant.test", "Lena Koch"},
                      OnCallScenario{"anUnnamedStepIsCalledByItsPlace", 2, "step 2", "maint@plant.test", "Max Roth"}),
    [](const ::testing::TestParamInfo<OnCallScenario>& info) { return std::string(info.param.name); });

// Takes the code from the SMS as a person would, then goes through the refusals before the one
// reply that counts, so that none of them may have used the code up.
TEST(Acknowledgement, anSmsReplyThroughTheWebhookAcknowledgesOnceAndOnlyWithItsToken)
{
    EscalationPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    plant.request(QStringLiteral("M2"), QStringLiteral("11|Alarm:7 Winder oil pressure low"));
    ASSERT_TRUE(eventually([&] { return plant.sms.requests().size() == 1; }));
    const QString text =
        QJsonDocument::fromJson(plant.sms.requests().front().body).object().value(QLatin1String("text")).toString();
    static const QRegularExpression reply(QStringLiteral("Reply ([0-9]{8}) to acknowledge"));
    const QString code = reply.match(text).captured(1);
    ASSERT_FALSE(code.isEmpty()) << text.toStdString();

    const QString hook = plant.endpoint() + QStringLiteral("/sms/reply");
    const auto body = [&](const char* from, const QString& said) {
        return QJsonDocument(QJsonObject{{QStringLiteral("from"), QLatin1String(from)}, {QStringLiteral("text"), said}})
            .toJson();
    };
    const QByteArray bearer = "Bearer hook-secret";
    // No token and a wrong one are both refused with 401, although the number and the code are
    // right.
    EXPECT_EQ(http(QStringLiteral("POST"), hook, body("+491700001", code)).status, 401);
    EXPECT_EQ(http(QStringLiteral("POST"), hook, body("+491700001", code), "Bearer wrong").status, 401);
    // With the right token but from a number this code was not sent to, the code is not found.
    EXPECT_EQ(http(QStringLiteral("POST"), hook, body("+491709", code), bearer).status, 404);
    // The code may stand among other words, and the number matches although the configuration
    // writes it with spaces.
    const HttpAnswer taken =
        http(QStringLiteral("POST"), hook, body("+491700001", QStringLiteral("ok ") + code), bearer);
    EXPECT_EQ(taken.status, 200);
    EXPECT_TRUE(taken.body.contains(QLatin1String("\"acknowledged\""))) << taken.body.toStdString();
    ASSERT_TRUE(eventually([&] { return !plant.status->reports(QStringLiteral("acknowledged")).empty(); }));
    EXPECT_EQ(plant.status->reports(QStringLiteral("acknowledged")).front().value(QLatin1String("by")).toString(),
              QStringLiteral("SMS 1 #1"));
    // The same reply again finds the code used, as a second POST to a link does.
    EXPECT_EQ(http(QStringLiteral("POST"), hook, body("+491700001", code), bearer).status, 410);
}

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv)
{
    // The gateway's endpoint runs an event loop of its own, for which Qt wants an application.
    QCoreApplication application(argc, argv);
    // Done here, before a gateway starts or a test makes its first request, because libcurl's
    // global setup is meant to run before other threads use it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    // The result becomes the exit code, which is how a failed test reaches whoever runs the
    // program.
    return RUN_ALL_TESTS();
}
