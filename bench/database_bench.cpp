// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The topic lookup of the help start-up (open the help-text database, the parameterised join,
// FindFirst on the fault number, read the text) through the engine, against the same lookup
// written directly against SQLite with an index; and the import of an Access file.
#include "platform/db/access_import.h"
#include "platform/db/file_database_engine.h"
#include "src/help/topic_query.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>
#include <memory>

namespace {

using namespace tavro;

// A help-text database with n alarm definitions of machine M1, one English text each.
QString helpDatabase(int n)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end())
        return it->second;
    const QString path = dir.filePath(QStringLiteral("HelpText%1.mdb").arg(n));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE AlarmDefinition (AlarmID INTEGER PRIMARY KEY, AlarmNo INTEGER, MachineType TEXT, CPU TEXT,"
        " Sensor TEXT, Device TEXT, Result TEXT, Rejects TEXT, Cam TEXT);"
        "CREATE TABLE AlarmText (Alarm_ID INTEGER, Language INTEGER, function MEMO);"
        "BEGIN;",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* def = nullptr;
    sqlite3_stmt* text = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO AlarmDefinition VALUES (?, ?, 'M1', 'CPU 1', 'B12 / B13', 'P3', 'Stop', '0', 'Cam 4')", -1,
        &def, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO AlarmText VALUES (?, 1033, 'Help text of this alarm, a line or two long.')", -1,
                       &text, nullptr);
    for (int i = 1; i <= n; ++i) {
        sqlite3_bind_int(def, 1, i);
        sqlite3_bind_int(def, 2, i);
        sqlite3_step(def);
        sqlite3_reset(def);
        sqlite3_bind_int(text, 1, i);
        sqlite3_step(text);
        sqlite3_reset(text);
    }
    sqlite3_finalize(def);
    sqlite3_finalize(text);
    sqlite3_exec(db,
                 "COMMIT; CREATE INDEX ByMachine ON AlarmDefinition (MachineType, AlarmNo);"
                 "CREATE INDEX TextByAlarm ON AlarmText (Alarm_ID, Language);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return made[n] = path;
}

QString engineLookup(db::FileDatabaseEngine& engine, const QString& path, const QString& criterion)
{
    auto database = engine.defaultWorkspace().OpenDatabase(path);
    auto rs = database->OpenRecordset(topicQuery(QStringLiteral("Alarm")), {Value(QStringLiteral("M1")), Value(1033)});
    rs->FindFirst(criterion);
    return rs->fieldValue(QStringLiteral("function")).toText();
}

QString sqliteLookup(const QByteArray& path, int alarm)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT AlarmText.*, AlarmDefinition.* FROM AlarmDefinition INNER JOIN AlarmText "
        "ON AlarmDefinition.AlarmID = AlarmText.Alarm_ID "
        "WHERE AlarmDefinition.MachineType = ? AND AlarmText.Language = ? AND AlarmDefinition.AlarmNo = ? LIMIT 1",
        -1, &s, nullptr);
    sqlite3_bind_text(s, 1, "M1", -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 2, 1033);
    sqlite3_bind_int(s, 3, alarm);
    QString text;
    if (sqlite3_step(s) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return text;
}

// The lookup through the engine and straight on sqlite3 in interleaved pairs (which goes first
// alternates), so that both see the same machine: the benchmark's time is the engine's,
// "sqlite3" the peer's mean time and "ratio" the engine's time over the peer's in the same
// repetition. Run with repetitions for the median and quartiles of the ratio. The engine is the
// module's, kept from one help to the next (topicLookup), or a new one each time, so that every
// lookup opens the file anew as the peer does (topicLookupFirstOpen).
template <bool freshEngine>
void lookupAgainstSqlite(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    const QString path = helpDatabase(n);
    const QByteArray encoded = QFile::encodeName(path);
    const QString criterion = QStringLiteral("[AlarmNo]=%1").arg(n / 2);
    auto engine = std::make_unique<db::FileDatabaseEngine>();
    Clock::duration ours{}, peer{};
    bool oursFirst = true;
    for (auto _ : state) {
        const auto timed = [](auto&& lookup) {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(lookup());
            return Clock::now() - start;
        };
        const auto engineTurn = [&] {
            return timed([&] {
                if (freshEngine)
                    engine = std::make_unique<db::FileDatabaseEngine>();
                return engineLookup(*engine, path, criterion);
            });
        };
        const auto peerTurn = [&] { return timed([&] { return sqliteLookup(encoded, n / 2); }); };
        Clock::duration mine{}, theirs{};
        if (oursFirst) {
            mine = engineTurn();
            theirs = peerTurn();
        } else {
            theirs = peerTurn();
            mine = engineTurn();
        }
        oursFirst = !oursFirst;
        ours += mine;
        peer += theirs;
        state.SetIterationTime(std::chrono::duration<double>(mine).count());
    }
    const double peerSeconds = std::chrono::duration<double>(peer).count();
    state.counters["sqlite3"] = benchmark::Counter(peerSeconds, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / peerSeconds;
}

double quartile(const std::vector<double>& values, double q)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

void topicLookup(benchmark::State& state) { lookupAgainstSqlite<false>(state); }
void topicLookupFirstOpen(benchmark::State& state) { lookupAgainstSqlite<true>(state); }

BENCHMARK(topicLookupFirstOpen)
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("q1", [](const std::vector<double>& v) { return quartile(v, 0.25); })
    ->ComputeStatistics("q3", [](const std::vector<double>& v) { return quartile(v, 0.75); });
BENCHMARK(topicLookup)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("q1", [](const std::vector<double>& v) { return quartile(v, 0.25); })
    ->ComputeStatistics("q3", [](const std::vector<double>& v) { return quartile(v, 0.75); });

// The first open of an Access file in a process imports it; later opens use the cache.
void accessImport(benchmark::State& state)
{
    const QString source = QStringLiteral(TAVRO_FIXTURES "/access/nwind.mdb");
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy each round, so the cache, keyed by path, does not answer.
        const QString copy = dir.filePath(QStringLiteral("nwind%1.mdb").arg(round++));
        QFile::copy(source, copy);
        db::FileDatabaseEngine engine;
        state.ResumeTiming();
        auto database = engine.defaultWorkspace().OpenDatabase(copy);
        auto rs = database->OpenRecordset(QStringLiteral("Customers"));
        benchmark::DoNotOptimize(rs->Eof());
    }
}

void accessCachedOpen(benchmark::State& state)
{
    const QString source = QStringLiteral(TAVRO_FIXTURES "/access/nwind.mdb");
    db::FileDatabaseEngine engine;
    engine.defaultWorkspace().OpenDatabase(source);
    for (auto _ : state) {
        auto database = engine.defaultWorkspace().OpenDatabase(source);
        auto rs = database->OpenRecordset(QStringLiteral("Customers"));
        benchmark::DoNotOptimize(rs->Eof());
    }
}

// An order with its customer looked up in the imported nwind.mdb, by the indexes the file
// declares, and with every index dropped: what an Access help-text database gains from its
// indexes.
void nwindLookup(benchmark::State& state)
{
    const bool indexed = state.range(0) != 0;
    const db::SqliteHandle imported = db::importAccessFile(QStringLiteral(TAVRO_FIXTURES "/access/nwind.mdb"));
    sqlite3* handle = imported.get();
    if (!indexed) {
        std::vector<std::string> names;
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &list,
                           nullptr);
        while (sqlite3_step(list) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        sqlite3_finalize(list);
        for (const std::string& name : names)
            sqlite3_exec(handle, ("DROP INDEX \"" + name + "\"").c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT Orders.*, Customers.CompanyName FROM Orders INNER JOIN Customers "
                       "ON Orders.CustomerID = Customers.CustomerID WHERE Orders.OrderID = ?",
                       -1, &s, nullptr);
    int order = 10248;
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, order);
        if (sqlite3_step(s) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(s, 0));
        sqlite3_reset(s);
        order = order == 11077 ? 10248 : order + 1;
    }
    sqlite3_finalize(s);
}

BENCHMARK(nwindLookup)->ArgName("indexed")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK(accessImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(accessCachedOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
