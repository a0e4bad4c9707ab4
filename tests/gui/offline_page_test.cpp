// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Pages have no network: a page's script that tries WebRTC (TURN, STUN, host candidates),
// WebTransport, a WebSocket, a preconnect or a name lookup reaches no listener, and the
// panel running it, traced by strace, sends nothing to any internet address: no packet, no
// connection, no DNS query.
#include "installation_copy.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace tavro::panel {
namespace {

using tavro::testing::PrintTo;

// A TCP and a UDP listener on one loopback port, for the page to aim at.
struct Listeners {
    QTcpServer tcp;
    QUdpSocket udp;
    Listeners()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (!tcp.listen(QHostAddress::LocalHost, 0))
                continue;
            if (udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
                return;
            tcp.close();
        }
    }
    quint16 port() const { return tcp.serverPort(); }
    // What reached either listener, one line each.
    QStringList reached()
    {
        QCoreApplication::processEvents();
        QStringList what;
        while (QTcpSocket* s = tcp.nextPendingConnection()) {
            s->waitForReadyRead(200);
            what << QStringLiteral("TCP connection: ") + QString::fromLatin1(s->readAll().toHex().left(80));
            delete s;
        }
        while (udp.hasPendingDatagrams()) {
            QByteArray datagram(int(udp.pendingDatagramSize()), '\0');
            udp.readDatagram(datagram.data(), datagram.size());
            what << QStringLiteral("UDP datagram: ") + QString::fromLatin1(datagram.toHex().left(80));
        }
        return what;
    }
};

// The network system calls of a traced run that reach an internet address: data written or
// sent on a TCP or UDP socket, or a TCP connection opened. A datagram socket's connect sends
// nothing (the engine's WebRTC asks the kernel for its default route that way), so it is not
// counted.
QStringList internetTraffic(const QString& trace)
{
    QFile f(trace);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no trace written")};
    static const QRegularExpression inetSocket(QStringLiteral("^\\d+\\s+(\\w+)\\(\\d+<(TCP|UDP)(v6)?:"));
    QStringList found;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        const QRegularExpressionMatch m = inetSocket.match(line);
        if (!m.hasMatch())
            continue;
        const QString call = m.captured(1), protocol = m.captured(2);
        if (call == QLatin1String("connect") && protocol == QLatin1String("UDP"))
            continue;
        found << line.left(240);
    }
    return found;
}

struct OfflineCase {
    const char* name;
    const char* html;  // PORT is the listeners' port; report(x) tells the test what the page saw
    const char* report;
};

// The page's text, which the scripts try to send off.
const char* secret = "<p id='pin'>LEAK_Operator_PIN_4711</p>";
const char* reporter = "<script>function report(what) { alert('result ' + what); }"
                       "function user() { return document.getElementById('pin').innerText; }"
                       // Counts the candidates a peer connection gathers with the given servers.
                       "function gather(servers) { var n = 0; var pc = new RTCPeerConnection({iceServers: servers});"
                       " pc.createDataChannel('d'); pc.onicecandidate = function (e) { if (e.candidate) ++n; };"
                       " pc.onicegatheringstatechange = function () { if (pc.iceGatheringState == 'complete')"
                       " report('candidates ' + n); };"
                       " pc.createOffer().then(function (o) { return pc.setLocalDescription(o); })"
                       ".catch(function (e) { report('failed ' + e); }); }</script>";

class PageWithoutNetwork : public ::testing::TestWithParam<OfflineCase> {};

TEST_P(PageWithoutNetwork, reachesNoListenerAndSendsNothingOffTheMachine)
{
    const OfflineCase c = GetParam();
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed to watch the panel's network (scripts/packages.sh)";
    Listeners listeners;
    ASSERT_TRUE(listeners.udp.state() == QAbstractSocket::BoundState);
    testing::InstallationCopy installation;
    QByteArray html = QByteArray("<!DOCTYPE html><html><head><title>help</title>") + c.html + "</head><body>" + secret +
                      reporter + "</body></html>";
    html.replace("PORT", QByteArray::number(listeners.port()));
    ASSERT_TRUE(installation.write(QStringLiteral("Program/Help/M1/Alarms/English/12.htm"), html));
    ASSERT_TRUE(installation.write(QStringLiteral("scenario.json"), R"({"steps": [{"waitMs": 4000}]})"));
    const QString trace = installation.path(QStringLiteral("trace.txt"));

    QProcess p;
    p.start(strace,
            {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-yy"), QStringLiteral("-o"), trace,
             QStringLiteral("-e"), QStringLiteral("trace=connect,sendto,sendmsg,sendmmsg,write,writev"),
             QStringLiteral(TAVRO_PANEL_BINARY), QStringLiteral("--root"), installation.dir.path(),
             QStringLiteral("--headless"), QStringLiteral("--set"), QStringLiteral("Ch-1.intern<.hilfe_fehler>=12"),
             QStringLiteral("--scenario"), installation.path(QStringLiteral("scenario.json"))});
    ASSERT_TRUE(p.waitForFinished(90000)) << "the traced panel did not exit";
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("web page: alert answered: result ") + QLatin1String(c.report)))
        << errors.toStdString();
    EXPECT_EQ(listeners.reached().join(u'\n').toStdString(), "") << errors.toStdString();
    EXPECT_EQ(internetTraffic(trace).join(u'\n').toStdString(), "");
}

// Each page starts its attempt when it loads; the scenario gives it four seconds.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageWithoutNetwork,
    ::testing::Values(
        OfflineCase{"turnOverUdp",
                    "<script>window.onload = function () { gather([{urls: 'turn:127.0.0.1:PORT', username: user(),"
                    " credential: 'x'}]); };</script>",
                    "candidates 0"},
        OfflineCase{"turnOverTcp",
                    "<script>window.onload = function () { gather([{urls: 'turn:127.0.0.1:PORT?transport=tcp',"
                    " username: user(), credential: 'x'}]); };</script>",
                    "candidates 0"},
        OfflineCase{"stunOnAnAddress",
                    "<script>window.onload = function () { gather([{urls: 'stun:127.0.0.1:PORT'}]); };</script>",
                    "candidates 0"},
        OfflineCase{"stunOnAHostName",
                    "<script>window.onload = function () { gather([{urls: 'stun:leak-probe.example:PORT'}]); };"
                    "</script>",
                    "candidates 0"},
        // Without servers a peer connection still offers the machine's own addresses.
        OfflineCase{"hostCandidates", "<script>window.onload = function () { gather([]); };</script>", "candidates 0"},
        OfflineCase{"webTransport",
                    "<script>window.onload = function () { if (typeof WebTransport == 'undefined')"
                    " return report('no WebTransport'); var t = new WebTransport('https://127.0.0.1:PORT/' + user());"
                    " t.ready.then(function () { report('connected'); }, function () { report('failed'); }); };"
                    "</script>",
                    "no WebTransport"},
        OfflineCase{"webSocket",
                    "<script>window.onload = function () { var s = new WebSocket('ws://127.0.0.1:PORT/' + user());"
                    " s.onopen = function () { report('open'); }; s.onerror = function () { report('refused'); };"
                    " };</script>",
                    "refused"},
        OfflineCase{"preconnectAndPrefetch",
                    "<link rel='preconnect' href='http://127.0.0.1:PORT'>"
                    "<link rel='dns-prefetch' href='//leak-prefetch.example'>"
                    "<link rel='prefetch' href='http://127.0.0.1:PORT/prefetch'>"
                    "<script>window.onload = function () { report('loaded'); };</script>",
                    "loaded"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::panel
