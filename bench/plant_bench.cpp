// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// A plant of 100 and of 1,000 panels on one broker and one gateway, its outbox on a disk: the
// time from a panel's write to the SMTP server's receipt (median, p99) and requests per second,
// against the floor of our own minimal durable pipeline (bench/durable_floor.h: the same intake,
// commit, emptying, 8 kept-open SMTP connections and "sent" committed, nothing more) in the same
// run, as ratios. Floor and gateway take turns, round by round: in each round every panel writes
// once, as operators pressing their keys at once; each panel is a client of its own. The p99 of
// the last rounds against the first says whether either grows with repetitions, and a run with
// 1,000,000 delivered requests in the gateway's outbox whether it grows with what it holds. And
// with acknowledgements, for 100 panels, the time from the write to the gateway's report that the
// recipient acknowledged. Everything runs on loopback ports of its own.
#include "bench/durable_floor.h"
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

#include <sqlite3.h>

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

// Latencies of one kind of round. A message names itself "<set><round>.<panel> <write time>",
// the write time in nanoseconds of the monotonic clock, which every process of the machine shares.
class Stopwatch {
public:
    void expect(const QString& set, int round, int panels)
    {
        std::lock_guard lock(mutex_);
        for (int i = 1; i <= panels; ++i)
            waiting_.insert(QStringLiteral("%1%2.%3").arg(set).arg(round).arg(i));
        roundStart_ = latencies_.size();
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
    // Until every message expected has arrived; the round's time then counts.
    bool waitAll(Clock::time_point start)
    {
        std::unique_lock lock(mutex_);
        if (!done_.wait_for(lock, std::chrono::milliseconds(roundTimeoutMs), [&] { return waiting_.isEmpty(); }))
            return false;
        seconds_ += std::chrono::duration<double>(Clock::now() - start).count();
        requests_ += static_cast<int>(latencies_.size() - roundStart_);
        roundP99s_.push_back(percentileOf({latencies_.begin() + static_cast<std::ptrdiff_t>(roundStart_), latencies_.end()},
                                          0.99));
        return true;
    }
    double percentile(double p)
    {
        std::lock_guard lock(mutex_);
        return percentileOf(latencies_, p);
    }
    double rate()
    {
        std::lock_guard lock(mutex_);
        return seconds_ > 0 ? requests_ / seconds_ : 0;
    }
    // The median of the rounds' p99 of the last third against the first third's: above 1 when
    // the p99 grows with repetitions.
    double p99Growth()
    {
        std::lock_guard lock(mutex_);
        const size_t third = roundP99s_.size() / 3;
        if (third == 0)
            return 0;
        const std::vector<double> first(roundP99s_.begin(), roundP99s_.begin() + static_cast<std::ptrdiff_t>(third));
        const std::vector<double> last(roundP99s_.end() - static_cast<std::ptrdiff_t>(third), roundP99s_.end());
        return percentileOf(last, 0.5) / percentileOf(first, 0.5);
    }

private:
    static double percentileOf(std::vector<double> v, double p)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    }
    std::mutex mutex_;
    std::condition_variable done_;
    QSet<QString> waiting_;
    std::vector<double> latencies_;
    size_t roundStart_ = 0;
    std::vector<double> roundP99s_;
    double seconds_ = 0;
    int requests_ = 0;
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
    int rounds = 0;  // of either kind: they share the panels' count
};

// Latencies and rates of one kind of pipeline, by panel count.
struct Measured {
    Stopwatch floor, gateway;
};

struct PlantUnderLoad {
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    QJsonObject config;
    std::unique_ptr<ChildProcess> gateway;
    std::unique_ptr<bench::DurableFloor> floor;
    std::map<QString, PanelSet> sets;
    // By benchmark: the stopwatches its mails go to (the floor's subjects are the request's text,
    // the gateway's begin with the machine).
    Measured* measuring = nullptr;
    QString problem;
    std::string problemText;  // the same, for the benchmark's report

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
            if (Measured* to = measuring)
                (m.subject().startsWith(QLatin1String("12|")) ? to->floor : to->gateway).received(m.subject(), m.received);
        });
        if (!smtp.start()) {
            problem = QStringLiteral("the SMTP sink did not start");
            return;
        }
        // The defaults of mail.connections and of the broker: what an installation runs with.
        QJsonObject machines{{QStringLiteral("M1"),
                              QJsonObject{{QStringLiteral("Mail 1"), QJsonArray{QStringLiteral("shift@plant.test")}}}}};
        config = QJsonObject{
            {QStringLiteral("broker"), QJsonObject{{QStringLiteral("address"), broker.address()}}},
            {QStringLiteral("outbox"), dir.filePath(QStringLiteral("outbox.sqlite"))},
            {QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), smtp.url()},
                                                 {QStringLiteral("from"), QStringLiteral("panels@plant.test")}}},
            {QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.05}, {QStringLiteral("max"), 1}}},
            // Every panel asks once a round, many rounds a minute.
            {QStringLiteral("rate"), QJsonObject{{QStringLiteral("requests"), 100000}, {QStringLiteral("seconds"), 1}}},
            {QStringLiteral("machines"), machines}};
        gateway = gatewayWith(dir, config);
        if (!gateway->start()) {
            problem = QStringLiteral("the gateway did not start");
            return;
        }
        // On the same disk as the gateway's outbox.
        floor = std::make_unique<bench::DurableFloor>(broker.address(), smtp.url(),
                                                      dir.filePath(QStringLiteral("floor.sqlite")));
        if (!floor->ready(10000)) {
            problem = QStringLiteral("the floor did not connect");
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

    // Stops the gateway, gives its outbox that many delivered requests of panels of their own
    // (as a plant's outbox holds after months), and starts it again.
    bool fillOutbox(int requests)
    {
        gateway->stop();
        sqlite3* db = nullptr;
        bool filled = sqlite3_open(dir.filePath(QStringLiteral("outbox.sqlite")).toUtf8().constData(), &db) == SQLITE_OK;
        const QByteArray sql = QStringLiteral(
                                   "BEGIN;"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                   " INSERT INTO requests (key, panel, variable, text, received, emptied, state)"
                                   " SELECT 'before-' || i, 'Before' || (i % 5000), 'Ch-1.M1_T_sms<.mM1_sms>',"
                                   " '12|Alarm:1 long ago ' || i, 0, 1, 'pending' FROM n;"
                                   "INSERT INTO deliveries (request, channel, list, position, recipient, subject, body,"
                                   " state, attempts, due) SELECT id, 'mail', 'Mail 1', 1, 'shift@plant.test', text, text,"
                                   " 'sent', 1, 0 FROM requests WHERE key LIKE 'before-%';"
                                   "COMMIT;"
                                   // Written through: the gateway starts on the file, not on a log
                                   // of a million rows to be checkpointed.
                                   "PRAGMA wal_checkpoint(TRUNCATE);")
                                   .arg(requests)
                                   .toUtf8();
        filled = filled && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!filled)
            problemText = sqlite3_errmsg(db);
        sqlite3_close(db);
        return filled && gateway->start();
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

// One round: every panel writes at once, and the round ends when the last message has arrived.
template <class Write>
bool round(PanelSet& s, Stopwatch& watch, Write write)
{
    watch.expect(s.name, s.rounds++, s.panels);
    const auto start = Clock::now();
    return write() && watch.waitAll(start);
}

// Floor and gateway take turns; each iteration is a round of each.
void interleaved(benchmark::State& state, Measured& m)
{
    PanelSet* s = setFor(state);
    if (!s)
        return;
    PlantUnderLoad& p = plantUnderLoad();
    // One round of each first, not counted: connections opened, files and caches warm.
    Measured warmUp;
    p.measuring = &warmUp;
    if (!round(*s, warmUp.floor, [&] { return s->burst->floorRequest(roundTimeoutMs); }) ||
        !round(*s, warmUp.gateway, [&] { return s->burst->request(roundTimeoutMs); })) {
        p.measuring = nullptr;
        state.SkipWithError("requests were lost in the first round");
        return;
    }
    p.measuring = &m;
    for (auto _ : state) {
        if (!round(*s, m.floor, [&] { return s->burst->floorRequest(roundTimeoutMs); })) {
            state.SkipWithError("requests to the floor were lost");
            break;
        }
        if (!round(*s, m.gateway, [&] { return s->burst->request(roundTimeoutMs); })) {
            state.SkipWithError("requests to the gateway were lost");
            break;
        }
    }
    p.measuring = nullptr;
    state.counters["panels"] = s->panels;
    state.counters["floor_p99_ms"] = m.floor.percentile(0.99);
    state.counters["floor_median_ms"] = m.floor.percentile(0.5);
    state.counters["floor_requests_per_s"] = m.floor.rate();
    state.counters["floor_p99_growth"] = m.floor.p99Growth();
    state.counters["p99_ms"] = m.gateway.percentile(0.99);
    state.counters["median_ms"] = m.gateway.percentile(0.5);
    state.counters["requests_per_s"] = m.gateway.rate();
    state.counters["p99_growth"] = m.gateway.p99Growth();
    if (m.floor.percentile(0.99) > 0 && m.floor.rate() > 0) {
        state.counters["p99_x_floor"] = m.gateway.percentile(0.99) / m.floor.percentile(0.99);
        state.counters["median_x_floor"] = m.gateway.percentile(0.5) / m.floor.percentile(0.5);
        state.counters["rate_of_floor"] = m.gateway.rate() / m.floor.rate();
    }
}

Measured& measured(int panels)
{
    static std::map<int, Measured> m;
    return m[panels];
}

void BM_GatewayBesideDurableFloor(benchmark::State& state)
{
    interleaved(state, measured(static_cast<int>(state.range(0))));
}

void BM_GatewayWithAMillionDeliveredBesideDurableFloor(benchmark::State& state)
{
    static Measured m;
    static const bool filled = plantUnderLoad().problem.isEmpty() && plantUnderLoad().fillOutbox(1'000'000);
    if (!filled) {
        state.SkipWithError("the outbox could not be filled");
        return;
    }
    interleaved(state, m);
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
            {QStringLiteral("rate"), QJsonObject{{QStringLiteral("requests"), 100000}, {QStringLiteral("seconds"), 1}}},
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
        if (!p.burst->request(roundTimeoutMs) || !p.acknowledged.waitAll(Clock::now())) {
            state.SkipWithError("acknowledgements were not all reported in time");
            return;
        }
        ++done;
    }
    state.counters["requests_per_s"] = done * p.panels / std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["median_ms"] = p.acknowledged.percentile(0.5);
    state.counters["p99_ms"] = p.acknowledged.percentile(0.99);
    // Beside the durable floor of the same number of panels, measured in this run.
    Stopwatch& floor = measured(AcknowledgingPlant::panels).floor;
    if (floor.percentile(0.5) > 0) {
        state.counters["median_x_floor"] = p.acknowledged.percentile(0.5) / floor.percentile(0.5);
        state.counters["p99_x_floor"] = p.acknowledged.percentile(0.99) / floor.percentile(0.99);
    }
}

BENCHMARK(BM_GatewayBesideDurableFloor)->Arg(100)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatewayBesideDurableFloor)->Arg(1000)->Iterations(9)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelsAcknowledgedByTheirFirstRecipient)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
// Last: the gateway's outbox is filled for it.
BENCHMARK(BM_GatewayWithAMillionDeliveredBesideDurableFloor)
    ->Arg(1000)
    ->Iterations(9)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
