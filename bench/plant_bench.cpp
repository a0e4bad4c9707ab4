// A plant of 100 panels on one broker and one gateway: requests per second and the time from
// a panel's write to the SMTP server's receipt, against the floor of the same messages only
// published and received on the broker; and with acknowledgements, the time from the write to
// the gateway's report that the recipient acknowledged. Everything runs on loopback ports of its
// own.
#include "platform/hmi/broker_connection.h"
#include "platform/hmi/broker_variables.h"
#include "platform/hmi/variable_topics.h"
#include "tests/plant/broker_process.h"
#include "tests/plant/child_process.h"
#include "tests/plant/loopback.h"
#include "tests/plant/smtp_sink.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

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

constexpr int panelCount = 100;
constexpr auto roundTimeout = std::chrono::seconds(60);

QString panelName(int i) { return QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')); }
const QString requestName = QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>");
// The same size of name and payload, but no request: the gateway lets it pass.
const QString echoName = QStringLiteral("Ch-1.M1_T_ech<.mM1_ech>");

// Latencies of one kind of round, by message id.
class Stopwatch {
public:
    void sent(const QString& id)
    {
        std::lock_guard lock(mutex_);
        sent_[id] = Clock::now();
    }
    void received(const QString& id, Clock::time_point at)
    {
        std::lock_guard lock(mutex_);
        const auto it = sent_.find(id);
        if (it == sent_.end())
            return;
        latencies_.push_back(std::chrono::duration<double, std::milli>(at - it->second).count());
        sent_.erase(it);
        done_.notify_all();
    }
    // Waits until every sent message was received.
    bool waitAll()
    {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, roundTimeout, [&] { return sent_.empty(); });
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
    std::map<QString, Clock::time_point> sent_;
    std::vector<double> latencies_;
};

struct PlantUnderLoad {
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    std::unique_ptr<ChildProcess> gateway;
    std::vector<std::unique_ptr<hmi::BrokerVariables>> panels;
    Stopwatch floor, plant;
    std::unique_ptr<hmi::BrokerConnection> listener;
    bool ready = false;

    PlantUnderLoad()
    {
        if (!broker.start())
            return;
        smtp.onMail([this](const SmtpSink::Mail& m) { plant.received(m.subject().section(u' ', -1), m.received); });
        if (!smtp.start())
            return;
        hmi::BrokerSettings settings;
        hmi::setBrokerAddress(settings, broker.address());
        QJsonObject machines{{QStringLiteral("M1"),
                              QJsonObject{{QStringLiteral("Mail 1"), QJsonArray{QStringLiteral("shift@plant.test")}}}}};
        QJsonObject config{
            {QStringLiteral("broker"), QJsonObject{{QStringLiteral("address"), broker.address()}}},
            {QStringLiteral("outbox"), dir.filePath(QStringLiteral("outbox.sqlite"))},
            {QStringLiteral("mail"), QJsonObject{{QStringLiteral("url"), smtp.url()},
                                                 {QStringLiteral("from"), QStringLiteral("panels@plant.test")}}},
            {QStringLiteral("retry"), QJsonObject{{QStringLiteral("first"), 0.05}, {QStringLiteral("max"), 1}}},
            {QStringLiteral("machines"), machines}};
        const QString file = dir.filePath(QStringLiteral("notify.json"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(config).toJson());
        f.close();
        gateway =
            std::make_unique<ChildProcess>(QStringLiteral(TAVRO_NOTIFY), QStringList{QStringLiteral("--config"), file},
                                           dir.filePath(QStringLiteral("notify.log")));
        if (!gateway->start())
            return;
        // The floor's receiver subscribes as the gateway does, to every variable of every panel.
        listener = std::make_unique<hmi::BrokerConnection>(
            settings, QStringLiteral("bench-floor"), std::vector<QByteArray>{hmi::allVariablesFilter()},
            [this](const hmi::BrokerConnection::Message& m) {
                const auto address = hmi::parseVariableTopic(m.topic);
                if (!address || address->name != echoName || m.payload.isEmpty())
                    return;
                const Value v = hmi::decodeVariablePayload(m.payload, address->name);
                if (v.isText() && !v.toText().isEmpty())
                    floor.received(v.toText().section(u' ', -1), Clock::now());
            });
        listener->start();
        if (!listener->waitSynchronised(10000))
            return;
        for (int i = 1; i <= panelCount; ++i) {
            panels.push_back(std::make_unique<hmi::BrokerVariables>(settings, panelName(i)));
            if (!panels.back()->connection().waitSynchronised(10000))
                return;
        }
        ready = true;
    }

    // Every panel writes one message at once, as operators pressing their keys would.
    void writeAll(const QString& variable, Stopwatch& watch, int round)
    {
        for (int i = 0; i < panelCount; ++i) {
            const QString id = QStringLiteral("r%1p%2").arg(round).arg(i);
            watch.sent(id);
            panels[static_cast<size_t>(i)]->write(variable, Value(QStringLiteral("12|Alarm:1 ") + id));
        }
    }

    // The next request of a panel can only follow once the last one was taken.
    bool allTaken()
    {
        const auto until = Clock::now() + roundTimeout;
        for (auto& p : panels) {
            while (true) {
                try {
                    if (p->read(requestName).toText().isEmpty())
                        break;
                } catch (...) {
                }
                if (Clock::now() > until)
                    return false;
                QThread::msleep(1);
            }
        }
        return true;
    }
};

PlantUnderLoad& plantUnderLoad()
{
    static PlantUnderLoad p;
    return p;
}

void report(benchmark::State& state, Stopwatch& watch, int rounds)
{
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(rounds) * panelCount, benchmark::Counter::kIsRate);
    state.counters["median_ms"] = watch.percentile(0.5);
    state.counters["p99_ms"] = watch.percentile(0.99);
}

double floorMedian = 0, floorP99 = 0, floorRate = 0;

void BM_BrokerAloneFloor(benchmark::State& state)
{
    PlantUnderLoad& p = plantUnderLoad();
    if (!p.ready) {
        state.SkipWithError("the broker, the SMTP sink or the gateway did not start");
        return;
    }
    int rounds = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        p.writeAll(echoName, p.floor, rounds++);
        if (!p.floor.waitAll()) {
            state.SkipWithError("messages were lost on the broker");
            return;
        }
    }
    report(state, p.floor, rounds);
    floorMedian = p.floor.percentile(0.5);
    floorP99 = p.floor.percentile(0.99);
    floorRate = rounds * panelCount / std::chrono::duration<double>(Clock::now() - start).count();
}
BENCHMARK(BM_BrokerAloneFloor)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PanelsThroughGatewayToSmtp(benchmark::State& state)
{
    PlantUnderLoad& p = plantUnderLoad();
    if (!p.ready) {
        state.SkipWithError("the broker, the SMTP sink or the gateway did not start");
        return;
    }
    int rounds = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        p.writeAll(requestName, p.plant, rounds++);
        if (!p.plant.waitAll() || !p.allTaken()) {
            state.SkipWithError("requests were not all delivered in time");
            return;
        }
    }
    report(state, p.plant, rounds);
    const double rate = rounds * panelCount / std::chrono::duration<double>(Clock::now() - start).count();
    if (floorMedian > 0) {
        state.counters["median_x_floor"] = p.plant.percentile(0.5) / floorMedian;
        state.counters["p99_x_floor"] = p.plant.percentile(0.99) / floorP99;
        state.counters["rate_of_floor"] = rate / floorRate;
    }
}
BENCHMARK(BM_PanelsThroughGatewayToSmtp)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same 100 panels with acknowledgements on: each mail's first (and only) recipient follows
// the link in it and confirms, and the round ends when the gateway has reported every
// acknowledgement on the status topics; a plant of its own, so the plain run is not changed.
struct AcknowledgingPlant {
    QTemporaryDir dir;
    BrokerProcess broker{dir.path()};
    SmtpSink smtp;
    std::unique_ptr<ChildProcess> gateway;
    std::vector<std::unique_ptr<hmi::BrokerVariables>> panels;
    Stopwatch acknowledged;
    std::unique_ptr<hmi::BrokerConnection> status;
    std::mutex mutex;
    std::condition_variable linksChanged;
    std::deque<QString> links;
    std::map<QString, QString> pendingId;  // by panel: the request it waits to be acknowledged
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
            std::lock_guard lock(mutex);
            links.push_back(link.match(m.body()).captured(1));
            linksChanged.notify_all();
        });
        if (!smtp.start())
            return;
        recipient = std::thread([this] { follow(); });
        hmi::BrokerSettings settings;
        hmi::setBrokerAddress(settings, broker.address());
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
        const QString file = dir.filePath(QStringLiteral("notify.json"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(config).toJson());
        f.close();
        gateway =
            std::make_unique<ChildProcess>(QStringLiteral(TAVRO_NOTIFY), QStringList{QStringLiteral("--config"), file},
                                           dir.filePath(QStringLiteral("notify.log")));
        if (!gateway->start() || !waitForListener(port, 10000))
            return;
        status = std::make_unique<hmi::BrokerConnection>(
            settings, QStringLiteral("bench-acknowledgements"), std::vector<QByteArray>{"tavro/+/notify/status"},
            [this](const hmi::BrokerConnection::Message& m) {
                const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
                if (o.value(QLatin1String("state")).toString() != QLatin1String("acknowledged"))
                    return;
                const QString panel = QString::fromUtf8(m.topic.split('/').value(1));
                QString id;
                {
                    std::lock_guard lock(mutex);
                    id = pendingId[panel];
                }
                acknowledged.received(id, Clock::now());
            });
        status->start();
        if (!status->waitSynchronised(10000))
            return;
        for (int i = 1; i <= panelCount; ++i) {
            panels.push_back(std::make_unique<hmi::BrokerVariables>(settings, panelName(i)));
            if (!panels.back()->connection().waitSynchronised(10000))
                return;
        }
        ready = true;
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
            const QByteArray url = links.front().toUtf8();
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

    void writeAll(int round)
    {
        for (int i = 0; i < panelCount; ++i) {
            const QString id = QStringLiteral("a%1p%2").arg(round).arg(i);
            {
                std::lock_guard lock(mutex);
                pendingId[panelName(i + 1)] = id;
            }
            acknowledged.sent(id);
            panels[static_cast<size_t>(i)]->write(requestName, Value(QStringLiteral("12|Alarm:1 ") + id));
        }
    }
};

void BM_PanelsAcknowledgedByTheirFirstRecipient(benchmark::State& state)
{
    static AcknowledgingPlant p;
    if (!p.ready) {
        state.SkipWithError("the broker, the SMTP sink or the gateway did not start");
        return;
    }
    int rounds = 0;
    for (auto _ : state) {
        p.writeAll(rounds++);
        if (!p.acknowledged.waitAll()) {
            state.SkipWithError("acknowledgements were not all reported in time");
            return;
        }
    }
    report(state, p.acknowledged, rounds);
    if (floorMedian > 0) {
        state.counters["median_x_floor"] = p.acknowledged.percentile(0.5) / floorMedian;
        state.counters["p99_x_floor"] = p.acknowledged.percentile(0.99) / floorP99;
    }
}
BENCHMARK(BM_PanelsAcknowledgedByTheirFirstRecipient)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
