// A plant of 100 and of 1,000 panels on one broker and one gateway, its outbox on a disk: the
// time from a panel's write to the SMTP server's receipt (median, p99) and requests per second,
// against the floor of the same messages only published and received on the broker, in the same
// run, as ratios. Each round every panel writes once, as operators pressing their keys at once;
// each panel is a client of its own. And with acknowledgements, for 100 panels, the time from the
// write to the gateway's report that the recipient acknowledged. Everything runs on loopback
// ports of its own.
#include "platform/hmi/broker_connection.h"
#include "platform/hmi/variable_topics.h"
#include "tests/plant/broker_process.h"
#include "tests/plant/burst_panels.h"
#include "tests/plant/child_process.h"
#include "tests/plant/loopback.h"
#include "tests/plant/smtp_sink.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace tavro;
using namespace tavro::testing;
using Clock = std::chrono::steady_clock;

constexpr int roundTimeoutMs = 120000;
const QString echoName = QStringLiteral("Ch-1.M1_T_ech<.mM1_ech>");

// Latencies of one kind of round. A message names itself "<set><round>.<panel> <write time>",
// the write time in nanoseconds of the monotonic clock, which every process of the machine shares.
class Stopwatch {
public:
    void expect(const QString& set, int round, int panels)
    {
        std::lock_guard lock(mutex_);
        for (int i = 1; i <= panels; ++i)
            waiting_.insert(QStringLiteral("%1%2.%3").arg(set).arg(round).arg(i));
    }
    // From the end of a message's text: its name and write time.
    void received(const QString& text, Clock::time_point at)
    {
        const QString id = text.section(u' ', -2, -2);
        const Clock::time_point written{std::chrono::nanoseconds(text.section(u' ', -1).toLongLong())};
        std::lock_guard lock(mutex_);
        if (!waiting_.remove(id))
            return;
        latencies_.push_back(std::chrono::duration<double, std::milli>(at - written).count());
        done_.notify_all();
    }
    bool waitAll()
    {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, std::chrono::milliseconds(roundTimeoutMs), [&] { return waiting_.isEmpty(); });
    }
    double percentile(double p)
    {
        std::lock_guard lock(mutex_);
        if (latencies_.empty())
            return 0;
        std::vector<double> v = latencies_;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    QSet<QString> waiting_;
    std::vector<double> latencies_;
};

// The gateway of a plant in the folder: its configuration written there, its log beside it.
std::unique_ptr<ChildProcess> gatewayWith(const QTemporaryDir& dir, const QJsonObject& config)
{
    const QString file = dir.filePath(QStringLiteral("notify.json"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(config).toJson());
    f.close();
    return std::make_unique<ChildProcess>(QStringLiteral(TAVRO_NOTIFY), QStringList{QStringLiteral("--config"), file},
                                          dir.filePath(QStringLiteral("notify.log")));
}

struct PanelSet {
    QString name;
    int panels;
    std::unique_ptr<BurstPanels> burst;
    Stopwatch floor, plant;
    int rounds = 0;  // of either kind: they share the panels' count
    double floorMedian = 0, floorP99 = 0, floorRate = 0;
};

struct PlantUnderLoad {
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    std::unique_ptr<ChildProcess> gateway;
    std::unique_ptr<hmi::BrokerConnection> listener;
    std::map<QString, PanelSet> sets;
    QString problem;
    std::string problemText;  // the same, for the benchmark's report

    PanelSet* setOf(const QString& text)
    {
        const QString id = text.section(u' ', -2, -2);
        const auto it = sets.find(id.left(1));
        return it == sets.end() ? nullptr : &it->second;
    }

    PlantUnderLoad()
    {
        struct statfs fs {};
        if (::statfs(QFile::encodeName(dir.path()).constData(), &fs) != 0 || fs.f_type == TMPFS_MAGIC) {
            problem = QStringLiteral("the outbox's folder %1 is not on a disk").arg(dir.path());
            return;
        }
        if (!broker.start()) {
            problem = QStringLiteral("the broker did not start");
            return;
        }
        smtp.onMail([this](const SmtpSink::Mail& m) {
            if (PanelSet* s = setOf(m.subject()))
                s->plant.received(m.subject(), m.received);
        });
        if (!smtp.start()) {
            problem = QStringLiteral("the SMTP sink did not start");
            return;
        }
        // The defaults of mail.connections and of the broker: what an installation runs with.
        QJsonObject machines{{QStringLiteral("M1"),
                              QJsonObject{{QStringLiteral("Mail 1"), QJsonArray{QStringLiteral("shift@plant.test")}}}}};
        QJsonObject config{
            {QStringLiteral("broker"), QJsonObject{{QStringLiteral("address"), broker.address()}}},
            {QStringLiteral("outbox"), dir.filePath(QStringLiteral("outbox.sqlite"))},
            {QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), smtp.url()},
                                                 {QStringLiteral("from"), QStringLiteral("panels@plant.test")}}},
            {QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.05}, {QStringLiteral("max"), 1}}},
            {QStringLiteral("machines"), machines}};
        gateway = gatewayWith(dir, config);
        if (!gateway->start()) {
            problem = QStringLiteral("the gateway did not start");
            return;
        }
        // The floor's receiver subscribes as the gateway does, to every variable of every panel.
        hmi::BrokerSettings settings;
        hmi::setBrokerAddress(settings, broker.address());
        listener = std::make_unique<hmi::BrokerConnection>(
            settings, QStringLiteral("bench-floor"), std::vector<QByteArray>{hmi::allVariablesFilter()},
            [this](const hmi::BrokerConnection::Message& m) {
                const auto address = hmi::parseVariableTopic(m.topic);
                if (!address || address->name != echoName || m.payload.isEmpty())
                    return;
                const QString text = hmi::decodeVariablePayload(m.payload, address->name).toText();
                if (PanelSet* s = setOf(text))
                    s->floor.received(text, Clock::now());
            });
        listener->start();
        if (!listener->waitSynchronised(10000)) {
            problem = QStringLiteral("the floor's receiver did not connect");
            return;
        }
        for (const auto& [name, panels] : {std::pair{QStringLiteral("S"), 100}, std::pair{QStringLiteral("L"), 1000}}) {
            PanelSet& s = sets[name];
            s.name = name;
            s.panels = panels;
            s.burst =
                std::make_unique<BurstPanels>(QStringLiteral(TAVRO_PANEL_BURST), dir.path(), broker.address(), name,
                                              panels, QStringLiteral("12|Alarm:1 %1{round}.{panel} {time}").arg(name));
            if (!s.burst->start(roundTimeoutMs)) {
                problem = QStringLiteral("the panels did not connect");
                return;
            }
        }
    }
};

PlantUnderLoad& plantUnderLoad()
{
    static PlantUnderLoad p;
    return p;
}

PanelSet* setFor(benchmark::State& state)
{
    PlantUnderLoad& p = plantUnderLoad();
    if (!p.problem.isEmpty()) {
        p.problemText = p.problem.toStdString();
        state.SkipWithError(p.problemText.c_str());
        return nullptr;
    }
    return &p.sets[state.range(0) == 100 ? QStringLiteral("S") : QStringLiteral("L")];
}

void report(benchmark::State& state, Stopwatch& watch, int panels, double rate)
{
    state.counters["requests_per_s"] = rate;
    state.counters["median_ms"] = watch.percentile(0.5);
    state.counters["p99_ms"] = watch.percentile(0.99);
    state.counters["panels"] = panels;
}

// One round: every panel writes at once, and the round ends when the last message has arrived.
template <class Write>
double rounds(benchmark::State& state, PanelSet& s, Stopwatch& watch, Write write)
{
    int done = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        watch.expect(s.name, s.rounds++, s.panels);
        if (!write() || !watch.waitAll()) {
            state.SkipWithError("messages were lost");
            return 0;
        }
        ++done;
    }
    return done * s.panels / std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_BrokerAloneFloor(benchmark::State& state)
{
    PanelSet* s = setFor(state);
    if (!s)
        return;
    const double rate = rounds(state, *s, s->floor, [&] { return s->burst->echo(roundTimeoutMs); });
    report(state, s->floor, s->panels, rate);
    s->floorMedian = s->floor.percentile(0.5);
    s->floorP99 = s->floor.percentile(0.99);
    s->floorRate = rate;
}

void BM_PanelsThroughGatewayToSmtp(benchmark::State& state)
{
    PanelSet* s = setFor(state);
    if (!s)
        return;
    const double rate = rounds(state, *s, s->plant, [&] { return s->burst->request(roundTimeoutMs); });
    report(state, s->plant, s->panels, rate);
    if (s->floorMedian > 0) {
        state.counters["median_x_floor"] = s->plant.percentile(0.5) / s->floorMedian;
        state.counters["p99_x_floor"] = s->plant.percentile(0.99) / s->floorP99;
        state.counters["rate_of_floor"] = rate / s->floorRate;
    }
}

// 100 panels with acknowledgements on: each mail's first (and only) recipient follows the link
// in it and confirms, and the round ends when the gateway has reported every acknowledgement on
// the status topics; a plant of its own, so the plain runs are not changed.
struct AcknowledgingPlant {
    static constexpr int panels = 100;
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    std::unique_ptr<ChildProcess> gateway;
    std::unique_ptr<BurstPanels> burst;
    std::unique_ptr<hmi::BrokerConnection> status;
    Stopwatch acknowledged;
    int rounds = 0;
    std::mutex mutex;
    std::condition_variable linksChanged;
    std::deque<QByteArray> links;
    QHash<QString, QString> mailed;  // by panel: the text of its request the recipient has a link for
    bool stopping = false;
    std::thread recipient;
    bool ready = false;

    AcknowledgingPlant()
    {
        if (!broker.start())
            return;
        // The mail sink's thread only hands the link on: the recipient clicks on a thread of its own.
        smtp.onMail([this](const SmtpSink::Mail& m) {
            static const QRegularExpression link(QStringLiteral("(http://\\S+/ack/[A-Za-z0-9_-]+)"));
            const QString id = m.subject().section(u' ', -2, -2);
            std::lock_guard lock(mutex);
            mailed.insert(QStringLiteral("A") + id.section(u'.', 1), m.subject());
            links.push_back(link.match(m.body()).captured(1).toUtf8());
            linksChanged.notify_all();
        });
        if (!smtp.start())
            return;
        recipient = std::thread([this] { follow(); });
        const std::uint16_t port = freeLoopbackPort();
        QJsonObject config{
            {QStringLiteral("broker"), QJsonObject{{QStringLiteral("address"), broker.address()}}},
            {QStringLiteral("outbox"), dir.filePath(QStringLiteral("outbox.sqlite"))},
            {QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), smtp.url()},
                                                 {QStringLiteral("from"), QStringLiteral("panels@plant.test")}}},
            {QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.05}, {QStringLiteral("max"), 1}}},
            {QStringLiteral("acknowledgement"),
             QJsonObject{{QStringLiteral("listen"), QStringLiteral("127.0.0.1:%1").arg(port)}}},
            {QStringLiteral("machines"),
             QJsonObject{{QStringLiteral("M1"),
                          QJsonObject{{QStringLiteral("Mail 1"), QJsonArray{QStringLiteral("shift@plant.test")}}}}}}};
        gateway = gatewayWith(dir, config);
        if (!gateway->start() || !waitForListener(port, 10000))
            return;
        hmi::BrokerSettings settings;
        hmi::setBrokerAddress(settings, broker.address());
        status = std::make_unique<hmi::BrokerConnection>(
            settings, QStringLiteral("bench-acknowledgements"), std::vector<QByteArray>{"tavro/+/notify/status"},
            [this](const hmi::BrokerConnection::Message& m) {
                const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
                if (o.value(QLatin1String("state")).toString() != QLatin1String("acknowledged"))
                    return;
                QString text;
                {
                    std::lock_guard lock(mutex);
                    text = mailed.value(QString::fromUtf8(m.topic.split('/').value(1)));
                }
                acknowledged.received(text, Clock::now());
            });
        status->start();
        if (!status->waitSynchronised(10000))
            return;
        burst = std::make_unique<BurstPanels>(QStringLiteral(TAVRO_PANEL_BURST), dir.path(), broker.address(),
                                              QStringLiteral("A"), panels,
                                              QStringLiteral("12|Alarm:1 A{round}.{panel} {time}"));
        ready = burst->start(roundTimeoutMs);
    }

    ~AcknowledgingPlant()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        linksChanged.notify_all();
        if (recipient.joinable())
            recipient.join();
    }

    // The recipient confirms each link as the page's button does.
    void follow()
    {
        CURL* c = curl_easy_init();
        std::unique_lock lock(mutex);
        while (true) {
            linksChanged.wait(lock, [&] { return stopping || !links.empty(); });
            if (stopping)
                break;
            const QByteArray url = links.front();
            links.pop_front();
            lock.unlock();
            curl_easy_reset(c);
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
            curl_easy_setopt(
                c, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
            curl_easy_perform(c);
            lock.lock();
        }
        curl_easy_cleanup(c);
    }
};

void BM_PanelsAcknowledgedByTheirFirstRecipient(benchmark::State& state)
{
    static AcknowledgingPlant p;
    if (!p.ready) {
        state.SkipWithError("the broker, the SMTP sink, the gateway or the panels did not start");
        return;
    }
    int done = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        p.acknowledged.expect(QStringLiteral("A"), p.rounds++, p.panels);
        if (!p.burst->request(roundTimeoutMs) || !p.acknowledged.waitAll()) {
            state.SkipWithError("acknowledgements were not all reported in time");
            return;
        }
        ++done;
    }
    report(state, p.acknowledged, p.panels,
           done * p.panels / std::chrono::duration<double>(Clock::now() - start).count());
    // Beside the floor of the same number of panels on the broker alone, measured in this run.
    const PanelSet& floor = plantUnderLoad().sets[QStringLiteral("S")];
    if (floor.floorMedian > 0) {
        state.counters["median_x_floor"] = p.acknowledged.percentile(0.5) / floor.floorMedian;
        state.counters["p99_x_floor"] = p.acknowledged.percentile(0.99) / floor.floorP99;
    }
}

BENCHMARK(BM_BrokerAloneFloor)->Arg(100)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelsThroughGatewayToSmtp)->Arg(100)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrokerAloneFloor)->Arg(1000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelsThroughGatewayToSmtp)->Arg(1000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelsAcknowledgedByTheirFirstRecipient)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
