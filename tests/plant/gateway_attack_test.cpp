// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The gateway attacked as a hostile client on the plant network would: one table of requests
// against its real acknowledgement endpoint, one of logins and topics on a mosquitto with the
// shipped settings, password file, generated access list and TLS. After each attack the gateway
// still runs, answers and mails: no single client stops mail for another.
#include "src/shared/notification_outcome.h"
#include "tests/plant/secure_plant.h"

#include "platform/hmi/variable_topics.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace tavro::testing {
namespace {

// A client that speaks HTTP by hand, byte by byte if it likes.
class RawClient {
public:
    // Connects to the loopback address at once and waits for the result. A refusal is kept for
    // connected() and not reported here, since some cases open more connections than the endpoint
    // will take.
    explicit RawClient(std::uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed or reset the connection.
    bool send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // The kernel may take only part of the bytes, so the loop goes on from what is done.
            // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise
            // SIGPIPE and end the whole test program.
            const ssize_t n = ::send(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done),
                                     MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // Whether the server has said something or closed, within the time.
    bool answered(int timeoutMs)
    {
        pollfd p{fd_, POLLIN, 0};
        // A closed connection counts as readable too, which is why this cannot tell an answer from
        // an end. With a time of 0 it only looks and does not wait.
        return ::poll(&p, 1, timeoutMs) > 0;
    }
    // What the server sends until it closes or falls silent for the time.
    QByteArray receive(int silenceMs = 5000)
    {
        QByteArray got;
        char buffer[65536];
        // The time is counted anew before each read, so it limits the silence between pieces and
        // not the whole answer.
        while (answered(silenceMs)) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // 0 is an orderly close and a negative result a reset; in both cases the bytes
            // received so far are returned.
            if (n <= 0)
                break;
            got.append(buffer, n);
            // A server that keeps the connection open would otherwise cost the full time of
            // silence after each answer.
            if (complete(got))
                break;
        }
        return got;
    }
    // Sends the bytes of a generator until the server answers or closes, or `most` bytes are out;
    // then what the server said (empty when it said nothing).
    QByteArray streamUntilAnswered(const QByteArray& piece, qint64 most)
    {
        // Looks for an answer before each piece, so a refusal stops the stream early. Only pieces
        // sent whole are counted, and the piece must not be empty, or the count would never grow.
        // With pieces of 1 MiB and a limit of 600 MiB, at most 600 go out.
        for (streamed_ = 0; streamed_ < most; streamed_ += piece.size()) {
            if (answered(0) || !send(piece))
                break;
        }
        return receive();
    }
    // What the last stream sent before the server answered or closed.
    qint64 streamed() const { return streamed_; }

private:
    // A whole answer: its headers and as much body as they announce.
    static bool complete(const QByteArray& got)
    {
        // The body starts 4 bytes after this position, behind the blank line. With the blank line
        // at 100 and a Content-Length of 5, the answer is whole at 109 bytes.
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        static const QRegularExpression length(QStringLiteral("\r\nContent-Length: *([0-9]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto m = length.match(QString::fromLatin1(got.left(end)));
        // An answer that announces no length never counts as whole, so it is read until the close
        // or the silence.
        return m.hasMatch() && got.size() - end - 4 >= m.captured(1).toLongLong();
    }

    int fd_ = -1;
    bool connected_ = false;
    qint64 streamed_ = 0;
};

// Gives 0 for anything that does not begin with an HTTP/1 status line, an empty answer included,
// so the tests can use 0 for "no answer".
int statusOf(const QByteArray& answer)
{
    static const QRegularExpression line(QStringLiteral("^HTTP/1\\.[01] ([0-9]{3})"));
    const auto m = line.match(QString::fromLatin1(answer.left(64)));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Further header lines come in complete with their line ends, and so does the blank line that ends
// the headers. Leaving it out is how a case keeps a request unfinished.
QByteArray head(const QByteArray& method, const QByteArray& path, const QByteArray& more = {})
{
    return method + " " + path + " HTTP/1.1\r\nHost: notify.plant\r\n" + more;
}

// Ends in a line break because head() and post() put further header lines directly behind it.
const QByteArray bearer = "Authorization: Bearer hook-secret\r\n";

// The gateway's resident memory in KiB, from /proc.
qint64 residentKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+([0-9]+) kB"));
    // A status without that line gives 0, since an empty capture converts to 0.
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// A plant whose gateway runs its acknowledgement endpoint under a 1.5 GB address space and 160
// descriptors, with short idle and request times.
struct EndpointPlant : Plant {
    std::uint16_t endpointPort = freeLoopbackPort();

    EndpointPlant()
    {
        EXPECT_TRUE(smtp.start());
        gatewayUnder = {QStringLiteral("/usr/bin/prlimit"), QStringLiteral("--as=1500000000"), QStringLiteral("--nofile=160")};
        // The cap of 48 connections leaves 112 of the 160 descriptors for everything else the
        // gateway opens. The cap for one client is just as high because all connections here come
        // from the same address, and a lower one would take effect first. The 600 s of lockout
        // return in the log line that the case of wrong codes looks for.
        gatewayChanges.insert(
            QStringLiteral("acknowledgement"),
            QJsonObject{{QStringLiteral("listen"), QStringLiteral("127.0.0.1:%1").arg(endpointPort)},
                        {QStringLiteral("webhook_token"), QStringLiteral("hook-secret")},
                        {QStringLiteral("connections"), 48},
                        {QStringLiteral("connections_per_client"), 48},
                        {QStringLiteral("idle_timeout"), 2},
                        {QStringLiteral("request_timeout"), 2},
                        {QStringLiteral("lockout"), 600}});
    }

    // Uses a fresh connection for each request. Failure to connect or to send gives an empty
    // answer, which statusOf() turns into 0.
    QByteArray ask(const QByteArray& request)
    {
        RawClient c(endpointPort);
        if (!c.connected() || !c.send(request))
            return {};
        return c.receive();
    }

    // The endpoint answers a fresh client again, and another panel's request is mailed: nothing
    // the attack did keeps either from working.
    void stillServes(int mailsBefore)
    {
        ASSERT_TRUE(gateway->running()) << gateway->log().toStdString();
        // Asked repeatedly, since connections left over from the case may fill the cap until their
        // 2 s run out. A 404 for an unknown token is enough to show that requests are answered
        // again.
        EXPECT_TRUE(eventually([&] { return statusOf(ask(head("GET", "/ack/no-such-token", "\r\n"))) == 404; }))
            << gateway->log().toStdString();
        // Another panel than the line1 of the cases, because line1 may still be held back by its
        // own rate limit.
        auto line2 = panel(QStringLiteral("line2"));
        line2->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:9 After the attack")));
        // At least one more, since a request to M1 goes to more than one recipient.
        EXPECT_TRUE(eventually([&] { return static_cast<int>(smtp.mails().size()) >= mailsBefore + 1; }))
            << gateway->log().toStdString();
    }

    // The reply code of the first SMS to a number.
    QString replyCode()
    {
        // Causes the SMS itself, by a request to M2, so it is to be called once in a case.
        auto line1 = panel(QStringLiteral("line1"));
        line1->write(requestVariable(QStringLiteral("M2")), Value(QStringLiteral("21|Alarm:4 Press jammed")));
        if (!eventually([&] { return sms.requests().size() >= 2; }))
            return {};
        // The messages may arrive in any order, so the one for this number is picked by its
        // recipient. An empty result means that it or its code was not found.
        for (const auto& r : sms.requests()) {
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            if (o.value(QLatin1String("to")).toString() == QLatin1String("+4917000001")) {
                static const QRegularExpression code(QStringLiteral("Reply ([0-9]{8}) to acknowledge"));
                return code.match(o.value(QLatin1String("text")).toString()).captured(1);
            }
        }
        return {};
    }
};

// Comes from the same number whose code replyCode() returns; the endpoint ties a code to its
// number.
QByteArray replyBody(const QString& code)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("from"), QStringLiteral("+4917000001")},
                                     {QStringLiteral("text"), code}})
        .toJson(QJsonDocument::Compact);
}

// Carries the right bearer token unless other header lines are given in its place. The length is
// taken from the body, so the request is always complete.
QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& more = bearer)
{
    return head("POST", path, more + "Content-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

struct HostileRequest {
    const char* name;
    std::function<void(EndpointPlant&)> attack;
};

// GoogleTest finds this by its name and argument type and prints the case's name in a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const HostileRequest& r, std::ostream* os) { *os << r.name; }

class HostileRequests : public ::testing::TestWithParam<HostileRequest> {};

// Each attack gets a plant of its own with the gateway already listening. An ASSERT inside ends
// only that function, so the check that the gateway still serves runs even after a case has
// failed.
const HostileRequest hostileRequests[] = {
    {"aBodyOf3GiBWithoutTheBearerIsRefusedBeforeItIsRead",
     [](EndpointPlant& p) {
         RawClient c(p.endpointPort);
         ASSERT_TRUE(c.send(head("POST", "/sms/reply", "Content-Length: 3221225472\r\n\r\n")));
         // 3221225472 is 3 GiB, and at most 600 MiB are offered. An answer therefore has to come
         // while the body is still incomplete, or the status is 0 and the case fails.
         EXPECT_EQ(statusOf(c.streamUntilAnswered(QByteArray(1 << 20, 'x'), 600ll << 20)), 401);
     }},
    {"aBodyOf3GiBWithTheBearerIsTooLargeBeforeItIsRead",
     [](EndpointPlant& p) {
         RawClient c(p.endpointPort);
         ASSERT_TRUE(c.send(head("POST", "/sms/reply", bearer + "Content-Length: 3221225472\r\n\r\n")));
         EXPECT_EQ(statusOf(c.streamUntilAnswered(QByteArray(1 << 20, 'x'), 600ll << 20)), 413);
     }},
    {"anEndlessChunkedBodyIsCutAtTheLimit",
     [](EndpointPlant& p) {
         RawClient c(p.endpointPort);
         ASSERT_TRUE(c.send(head("POST", "/sms/reply", bearer + "Transfer-Encoding: chunked\r\n\r\n")));
         // One chunk: its size in hexadecimal, 0x10000 or 65536 bytes, then the data and a line
         // end. The chunk of size zero that would end the body is never sent.
         const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, '{') + "\r\n";
         // Closed once the limit is passed, without an answer: nothing is held beyond it.
         EXPECT_TRUE(c.streamUntilAnswered(chunk, 600ll << 20).isEmpty());
         // The count takes in what the kernel has buffered on the way, so it runs ahead of what
         // the gateway has read. The bound of 100 MiB leaves room for that.
         EXPECT_LT(c.streamed(), 100ll << 20);
     }},
    {"aHeaderLineOf100MBIsRefusedAndThreeUnfinished100MBBodiesHoldNothing",
     [](EndpointPlant& p) {
         // Measured before the first byte, so that what the gateway needs at rest does not count
         // below.
         const qint64 before = residentKiB(p.gateway->pid());
         {
             RawClient c(p.endpointPort);
             // The header line has no end yet; the stream goes on within it.
             ASSERT_TRUE(c.send(head("GET", "/ack/x", "X-Padding: ")));
             EXPECT_EQ(statusOf(c.streamUntilAnswered(QByteArray(1 << 20, 'a'), 100ll << 20)), 431);
         }
         // Keeps the three connections open until the memory has been measured, so that anything
         // held for them still shows.
         std::vector<std::unique_ptr<RawClient>> bodies;
         for (int i = 0; i < 3; ++i) {
             bodies.push_back(std::make_unique<RawClient>(p.endpointPort));
             ASSERT_TRUE(bodies.back()->send(head("POST", "/sms/reply", bearer + "Content-Length: 104857600\r\n\r\n")));
             EXPECT_EQ(statusOf(bodies.back()->streamUntilAnswered(QByteArray(1 << 20, '"'), 100ll << 20)), 413);
         }
         // Bounded per request and in all: far below what the attack sent.
         EXPECT_LT(residentKiB(p.gateway->pid()) - before, 50 * 1024);
     }},
    {"aClientThatSendsItsHeadersAByteAtATimeIsCut",
     [](EndpointPlant& p) {
         RawClient c(p.endpointPort);
         // More than 400 bytes at 50 ms each would take over 20 s, against a request time of 2 s.
         // No pause is longer than the idle time, so it is the request time that has to cut the
         // client.
         const QByteArray request = head("GET", "/ack/slow", "X-Slow: " + QByteArray(400, 's') + "\r\n\r\n");
         bool cut = false;
         for (char byte : request) {
             // The wait for an answer also sets the pace, and either sign of a cut ends the loop.
             if (!c.send(QByteArray(1, byte)) || c.answered(50)) {
                 cut = true;
                 break;
             }
         }
         EXPECT_TRUE(cut) << "the whole request went in at a byte per 50 ms";
     }},
    {"idleConnectionsBeyondTheCapLeaveDescriptorsForDelivery",
     [](EndpointPlant& p) {
         // 300 connections against a cap of 48 and 160 descriptors. Whether each one connects is
         // not checked, since those beyond the cap may be turned away. They stay open until the
         // case ends, so the mail below has to go out while they are held.
         std::vector<std::unique_ptr<RawClient>> idle;
         for (int i = 0; i < 300; ++i)
             idle.push_back(std::make_unique<RawClient>(p.endpointPort));
         auto line1 = p.panel(QStringLiteral("line1"));
         line1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:5 While idle clients wait")));
         EXPECT_TRUE(eventually([&] { return p.smtp.mails().size() >= 1; })) << p.gateway->log().toStdString();
     }},
    {"wrongReplyCodesLockTheNumberOutAndTheRightOneWaits",
     [](EndpointPlant& p) {
         const QString code = p.replyCode();
         ASSERT_EQ(code.size(), 8) << p.gateway->log().toStdString();
         // Avoids the one chance in which the made-up code would be the right one.
         const QString wrong = code == QLatin1String("00000000") ? QStringLiteral("11111111") : QStringLiteral("00000000");
         int locked = 0;
         // A comparison counts as 0 or 1. With the lock after 5 wrong codes, about 15 of the 20
         // replies meet it, and 10 are asked for.
         for (int i = 0; i < 20; ++i)
             locked += statusOf(p.ask(post("/sms/reply", replyBody(wrong)))) == 429;
         EXPECT_GE(locked, 10);
         // Once locked, even the right code is refused with the same status, so a reply gives no
         // hint whether a guess was right.
         const QByteArray right = p.ask(post("/sms/reply", replyBody(code)));
         EXPECT_EQ(statusOf(right), 429) << right.toStdString();
         EXPECT_TRUE(right.contains("\"locked\"")) << right.toStdString();
         EXPECT_TRUE(p.gateway->log().contains(QLatin1String("refused for 600 s after 5 wrong codes")))
             << p.gateway->log().toStdString();
         // The lockout is logged, but without the telephone number.
         EXPECT_FALSE(p.gateway->log().contains(QLatin1String("4917000001")));
     }},
    {"fiftyRequestsInASecondFromOnePanelAreMostlyRejected",
     [](EndpointPlant& p) {
         // Has to be ready before the flood starts, or early rejections could be missed.
         StatusWatcher status(p.settings());
         ASSERT_TRUE(status.ready());
         auto line1 = p.panel(QStringLiteral("line1"));
         // Each request carries another alarm number, so that no two have the same text.
         for (int i = 0; i < 50; ++i)
             line1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:%1 Flood").arg(i + 1)));
         // At least 35 of 50 rejected means at most 15 taken, which at two recipients each gives
         // the 30 mails allowed below.
         ASSERT_TRUE(eventually([&] { return status.reports(QStringLiteral("rejected")).size() >= 35; }))
             << p.gateway->log().toStdString();
         const auto rejected = status.reports(QStringLiteral("rejected"));
         EXPECT_TRUE(rejected.front().value(QLatin1String("reason")).toString().contains(QLatin1String("(\"rate\")")))
             << rejected.front().value(QLatin1String("reason")).toString().toStdString();
         // Two recipients for each request taken, none for those rejected.
         EXPECT_TRUE(eventually([&] { return static_cast<int>(p.smtp.mails().size()) == 2 * (50 - static_cast<int>(status.reports(QStringLiteral("rejected")).size())); }))
             << p.smtp.mails().size();
         EXPECT_LE(p.smtp.mails().size(), 30u);
     }},
    {"thePageMayNotBeFramedAndLoadsNothing",
     [](EndpointPlant& p) {
         // Even the page for an unknown token must carry the headers, so no valid link is needed
         // here.
         const QByteArray page = p.ask(head("GET", "/ack/no-such-token", "\r\n"));
         EXPECT_EQ(statusOf(page), 404);
         EXPECT_TRUE(page.contains("Content-Security-Policy: default-src 'none'; form-action 'self'; "
                                   "frame-ancestors 'none'"))
             << page.toStdString();
         EXPECT_TRUE(page.contains("X-Frame-Options: DENY")) << page.toStdString();
         // With neither src nor href in it, the page refers to no other resource that a browser
         // would fetch.
         EXPECT_FALSE(page.contains("src=") || page.contains("href=")) << page.toStdString();
     }},
    {"directionOverridesReachNeitherTheSubjectNorThePage",
     [](EndpointPlant& p) {
         auto line1 = p.panel(QStringLiteral("line1"));
         line1->write(requestVariable(QStringLiteral("M1")),
                      Value(QStringLiteral("12|Alarm:3 Oil \u202Ewol erusserp\u202C ok \u2066x\u2069")));
         ASSERT_TRUE(eventually([&] { return p.smtp.mails().size() >= 1; })) << p.gateway->log().toStdString();
         const auto mail = p.smtp.mails().front();
         // The controls are dropped and the letters stay in the order they were written, so the
         // reversed words now show as what they are.
         EXPECT_EQ(mail.subject(), QStringLiteral("M1 Alarm:3 Oil wol erusserp ok x"));
         static const QRegularExpression link(QStringLiteral("/ack/([A-Za-z0-9_-]+)"));
         const QString token = link.match(mail.body()).captured(1);
         ASSERT_FALSE(token.isEmpty()) << mail.body().toStdString();
         const QString page = QString::fromUtf8(p.ask(head("GET", "/ack/" + token.toLatin1(), "\r\n")));
         // The bdi element keeps the direction of the text from affecting the rest of the page.
         EXPECT_TRUE(page.contains(QLatin1String("<bdi>M1 Alarm:3 Oil wol erusserp ok x</bdi>"))) << page.toStdString();
         // The four controls used in the request: the right-to-left override and its end, an
         // isolate and its end. None may be left in the page or the mail.
         for (const char16_t control : {u'\u202E', u'\u202C', u'\u2066', u'\u2069'})
             EXPECT_FALSE(page.contains(QChar(control)) || mail.body().contains(QChar(control)));
     }},
};

// Runs one row against a fresh gateway and then asks for the same proof of service after each.
TEST_P(HostileRequests, leaveTheGatewayServingAndMailing)
{
    EndpointPlant plant;
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    // The gateway is a process of its own and opens its port some time after it has been started.
    ASSERT_TRUE(eventually([&] { return waitForListener(plant.endpointPort, 100); }));
    GetParam().attack(plant);
    // Counted after the attack, so that mail it caused itself cannot pass for the one
    // stillServes() waits for.
    const int mails = static_cast<int>(plant.smtp.mails().size());
    plant.stillServes(mails);
    // Running out of the limited address space would show here, even where the gateway survived
    // it.
    EXPECT_FALSE(plant.gateway->log().contains(QLatin1String("bad_alloc"))) << plant.gateway->log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileRequests, ::testing::ValuesIn(hostileRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// With a certificate and key the endpoint speaks HTTPS itself, and the links say https: nothing
// of a token goes over the network in clear, and a client speaking plain HTTP gets no page.
TEST(EndpointTls, servesThePageOverHttpsWithItsCertificateAndNothingInClear)
{
    EndpointPlant plant;
    const QString d = plant.dir.path();
    // A self-signed certificate, which the client below can therefore name as its own authority.
    // The address is in it because the links and the client use 127.0.0.1.
    run(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
         QStringLiteral("/CN=notify.plant"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
         QStringLiteral("-keyout"), QStringLiteral("ack.key"), QStringLiteral("-out"), QStringLiteral("ack.pem")},
        d);
    // Qt hands out a copy, so the changed object has to be inserted again below before the gateway
    // starts.
    QJsonObject ack = plant.gatewayChanges.value(QStringLiteral("acknowledgement")).toObject();
    ack.insert(QStringLiteral("tls"),
               QJsonObject{{QStringLiteral("cert"), QStringLiteral("ack.pem")}, {QStringLiteral("key"), QStringLiteral("ack.key")}});
    plant.gatewayChanges.insert(QStringLiteral("acknowledgement"), ack);
    ASSERT_NO_FATAL_FAILURE(plant.startGateway());
    ASSERT_TRUE(eventually([&] { return waitForListener(plant.endpointPort, 100); }));

    QProcess client;
    client.start(QStringLiteral("openssl"),
                 {QStringLiteral("s_client"), QStringLiteral("-connect"),
                  QStringLiteral("127.0.0.1:%1").arg(plant.endpointPort), QStringLiteral("-CAfile"),
                  plant.dir.filePath(QStringLiteral("ack.pem")), QStringLiteral("-verify_return_error"),
                  QStringLiteral("-quiet")});
    ASSERT_TRUE(client.waitForStarted());
    // Asking for the connection to be closed lets s_client end after the answer; otherwise the
    // wait below would run into its 20 s.
    client.write("GET /ack/no-such-token HTTP/1.1\r\nHost: notify.plant\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(client.waitForFinished(20000));
    const QByteArray page = client.readAllStandardOutput();
    // With -verify_return_error a certificate that does not check out ends the handshake, so a
    // status here also shows that the certificate was accepted.
    EXPECT_EQ(statusOf(page), 404) << page.toStdString() << client.readAllStandardError().toStdString();
    EXPECT_TRUE(page.contains("X-Frame-Options: DENY"));

    // The same request in plain HTTP must not get an HTTP answer at all, hence status 0.
    EXPECT_EQ(statusOf(plant.ask(head("GET", "/ack/no-such-token", "\r\n"))), 0);

    auto line1 = plant.panel(QStringLiteral("line1"));
    line1->write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:2 Over TLS")));
    ASSERT_TRUE(eventually([&] { return !plant.smtp.mails().empty(); })) << plant.gateway->log().toStdString();
    EXPECT_TRUE(plant.smtp.mails().front().body().contains(
        QStringLiteral("https://127.0.0.1:%1/ack/").arg(plant.endpointPort)))
        << plant.smtp.mails().front().body().toStdString();
}

// The gateway on the shipped broker settings, with panel line1, feed plc-gw and a watcher of the
// gateway's presence as line2 sees it.
struct BrokerAttackPlant {
    // Declared first and the watcher last, so the watcher is destroyed before the list and the
    // mutex its callback uses.
    SecurePlant plant;
    // Guards presence, which the watcher's callback fills while the test reads it.
    std::mutex mutex;
    QList<QByteArray> presence;
    std::unique_ptr<hmi::BrokerConnection> watcher;

    // Returns true only when the watcher is synchronised, the gateway has logged its outbox and
    // the last presence seen is true. A case that starts earlier could take the start itself for a
    // disturbance.
    bool start()
    {
        if (!plant.smtp.start())
            return false;
        plant.startGateway();
        watcher = std::make_unique<hmi::BrokerConnection>(
            plant.login(QStringLiteral("line2")), QStringLiteral("presence-watcher"),
            std::vector<QByteArray>{hmi::gatewayPresenceFilter()}, [this](const hmi::BrokerConnection::Message& m) {
                std::lock_guard lock(mutex);
                presence << m.payload;
            });
        watcher->start();
        return watcher->waitSynchronised(10000) &&
               eventually([&] { return plant.gateway->log().contains(QLatin1String("tavro.notify: outbox")); }) &&
               eventually([&] {
                   std::lock_guard lock(mutex);
                   return !presence.isEmpty() && presence.back() == hmi::encodeVariablePayload(Value(true));
               });
    }
    // Whether the gateway was seen offline since it came up.
    bool wentOffline()
    {
        // Looks through everything received and not just the last value, so a short absence is
        // found after the gateway has returned.
        std::lock_guard lock(mutex);
        return presence.contains(hmi::encodeVariablePayload(Value(false)));
    }
    // Publishes as a login, with the broker's answer: true when it took the message.
    bool takes(const QString& login, const QByteArray& topic, const QByteArray& payload)
    {
        // Connects without subscriptions under a client id of its own, so only the login decides
        // what the broker lets it publish.
        hmi::BrokerConnection c(plant.login(login), QStringLiteral("attacker"), {}, [](const auto&) {});
        c.start();
        if (!eventually([&] { return c.connected(); }))
            return false;
        try {
            return c.publishAcknowledged(topic, payload, true, 5000);
        } catch (const Failure& f) {
            // Only the broker's refusal counts as the expected failure; any other one fails the
            // test.
            EXPECT_EQ(f.number(), hmi::BrokerRefused) << f.description().toStdString();
            return false;
        }
    }
};

// Encoded as a genuine outcome is, so a panel that read it would believe it. Only the topic and
// the login are left to keep it out.
QByteArray forgedOutcome()
{
    return hmi::encodeVariablePayload(Value(encodeOutcome(
        NotificationOutcome{QStringLiteral("forged"), QStringLiteral("acknowledged"), {}, QStringLiteral("me"), {}})));
}

struct HostileLogin {
    const char* name;
    std::function<void(BrokerAttackPlant&)> attack;
};

void PrintTo(const HostileLogin& r, std::ostream* os) { *os << r.name; }

class HostileLogins : public ::testing::TestWithParam<HostileLogin> {};

// Covers both sides of the access list: the topics a login must not write, and those it may write
// without anyone taking them for the gateway's.
const HostileLogin hostileLogins[] = {
    {"aPanelWithTheGatewaysClientIdTakesNothingOver",
     [](BrokerAttackPlant& p) {
         // In MQTT a second client with the same id takes over the first one's session. This one
         // uses the gateway's id under a panel's login, and both connections have to hold.
         hmi::BrokerConnection impostor(p.plant.login(QStringLiteral("line1")),
                                        QStringLiteral("tavro-notify-%1").arg(p.plant.gateway->pid()), {},
                                        [](const auto&) {});
         impostor.start();
         ASSERT_TRUE(impostor.waitSynchronised(10000));
         // That nothing happens cannot be waited for, so a drop gets a fixed time in which to
         // show.
         QThread::msleep(1500);
         EXPECT_FALSE(p.wentOffline()) << p.plant.broker.log().toStdString();
         EXPECT_FALSE(p.plant.gateway->log().contains(QLatin1String("dropped the connection")));
     }},
    {"theGatewaysOwnLoginFromElsewhereIsLoggedAsATakeover",
     [](BrokerAttackPlant& p) {
         {
             // Has the gateway's login but another client id, and still the gateway loses its
             // connection and says so in its log. The inner block ends the thief's connection
             // before the test goes on to check that mail is sent.
             hmi::BrokerConnection thief(p.plant.login(QStringLiteral("notify")), QStringLiteral("thief"), {},
                                         [](const auto&) {});
             thief.start();
             ASSERT_TRUE(eventually([&] {
                 return p.plant.gateway->log().contains(QLatin1String("dropped the connection"));
             })) << p.plant.gateway->log().toStdString();
         }
     }},
    {"aPanelWritesNoOutcomeTopic",
     [](BrokerAttackPlant& p) {
         EXPECT_FALSE(p.takes(QStringLiteral("line1"), hmi::outcomeTopic(QStringLiteral("line1"), outcomeVariable(QStringLiteral("M1"))),
                              forgedOutcome()));
     }},
    {"anOutcomeAmongAPanelsOwnVariablesIsReadByNobody",
     [](BrokerAttackPlant& p) {
         // The broker accepts this one, since a panel may write its own variables. What matters is
         // that readers look for outcomes under another topic.
         ASSERT_TRUE(p.takes(QStringLiteral("line1"),
                             hmi::variableTopic(QStringLiteral("line1"), outcomeVariable(QStringLiteral("M1"))),
                             forgedOutcome()));
         // A panel and a feed, each with a fresh view that has received what the broker holds. A
         // failure to read means that the forged outcome is not taken for one.
         for (const char* login : {"line1", "plc-gw"}) {
             hmi::BrokerVariables view(p.plant.login(QLatin1String(login)), QStringLiteral("line1"));
             ASSERT_TRUE(view.connection().waitSynchronised(10000));
             EXPECT_THROW(view.read(outcomeVariable(QStringLiteral("M1"))), Failure) << login;
         }
     }},
    {"aPanelWritesNoStatusAndNoPresence",
     [](BrokerAttackPlant& p) {
         // A status would pass for an acknowledgement, and the false presence below would make a
         // running gateway look offline.
         EXPECT_FALSE(p.takes(QStringLiteral("line1"), hmi::notificationStatusTopic(QStringLiteral("line1")),
                              R"({"state":"acknowledged"})"));
         EXPECT_FALSE(p.takes(QStringLiteral("line1"), hmi::gatewayPresenceTopic(QStringLiteral("gw")),
                              hmi::encodeVariablePayload(Value(false))));
     }},
    {"aFeedWritesNoOutcomeAndNoStatus",
     [](BrokerAttackPlant& p) {
         // A feed is held to the same limits as a panel, although the topics belong to line1 and
         // not to itself.
         EXPECT_FALSE(p.takes(QStringLiteral("plc-gw"),
                              hmi::outcomeTopic(QStringLiteral("line1"), outcomeVariable(QStringLiteral("M1"))),
                              forgedOutcome()));
         EXPECT_FALSE(p.takes(QStringLiteral("plc-gw"), hmi::notificationStatusTopic(QStringLiteral("line1")),
                              R"({"state":"acknowledged"})"));
     }},
};

TEST_P(HostileLogins, changeNothingTheGatewaySays)
{
    BrokerAttackPlant p;
    // Both logs go into the message, as a failed start may come from the gateway or from the
    // broker.
    ASSERT_TRUE(p.start()) << p.plant.gateway->log().toStdString() << p.plant.broker.log().toStdString();
    GetParam().attack(p);
    // The gateway still takes and reports line1's request.
    hmi::BrokerVariables line1(p.plant.login(QStringLiteral("line1")), QStringLiteral("line1"));
    ASSERT_TRUE(line1.connection().waitSynchronised(10000));
    line1.write(requestVariable(QStringLiteral("M1")), Value(QStringLiteral("12|Alarm:7 Oil pressure low")));
    // Exactly one mail: the forgeries caused none and the request is delivered once.
    EXPECT_TRUE(eventually([&] { return p.plant.smtp.mails().size() == 1; }))
        << p.plant.gateway->log().toStdString() << p.plant.broker.log().toStdString();
    EXPECT_TRUE(eventually([&] {
        // Reading throws until the gateway has written its first outcome, which here only means
        // that the poll goes on.
        try {
            const auto o = decodeOutcome(line1.read(outcomeVariable(QStringLiteral("M1"))).toText());
            // The state has to be the gateway's own "sent"; the forged outcome says "acknowledged"
            // and would not pass.
            return o && o->state == QLatin1String("sent");
        } catch (const Failure&) {
            return false;
        }
    })) << p.plant.gateway->log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileLogins, ::testing::ValuesIn(hostileLogins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
