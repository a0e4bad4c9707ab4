// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The help screen (created, initialised, shown, painted, offscreen, released) for a text topic,
// a topic with a video and a topic with a page of the example installation, against the floor:
// a bare Qt Widgets window of the same size; and the same with a screenshot saved as PNG, which
// costs a full screen's compression. And a topic with a video against a text topic, each until
// its text view is first painted (help_screen_ready). Each run is a process of its own, so that
// its peak memory is its own; screen and floor run in interleaved pairs, and each figure is the
// median of the pairs' ratios with its quartiles (timeRatio, timeRatioQ1, timeRatioQ3; the same
// for memoryRatio). For a page, the web engine's helper processes are sampled as they run and
// their largest sum is reported besides.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Resident kilobytes of every process below root (root itself not counted).
long helperKilobytes(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents;  // pid, ppid
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.emplace_back(pid, fields[1].toInt());
    }
    std::vector<pid_t> below{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parents)
            if (std::find(below.begin(), below.end(), ppid) != below.end() &&
                std::find(below.begin(), below.end(), pid) == below.end()) {
                below.push_back(pid);
                grew = true;
            }
    }
    long kilobytes = 0;
    for (size_t i = 1; i < below.size(); ++i) {
        QFile status(QStringLiteral("/proc/%1/status").arg(below[i]));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("VmRSS:"))
                kilobytes += l.mid(6).trimmed().split(' ').first().toLong();
    }
    return kilobytes;
}

struct Run {
    double seconds = 0;  // from the start to the exit
    double readySeconds = 0;  // from the start to the byte on descriptor 3, when asked for
    long peakKilobytes = 0;
    long helperKilobytes = 0;
};

// Runs a command to its end. With ready, the command writes a byte to descriptor 3 when its
// screen is ready, and the time to that byte is measured as well.
Run runOnce(const QStringList& command, bool sampleHelpers, bool ready = false)
{
    std::vector<std::string> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a).toStdString());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int readyPipe[2] = {-1, -1};
    if (ready && pipe2(readyPipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (ready)
        posix_spawn_file_actions_adddup2(&actions, readyPipe[1], 3);
    using Clock = std::chrono::steady_clock;
    const auto since = [start = Clock::now()] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    pid_t child = 0;
    Run run;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (ready) {
        close(readyPipe[1]);
        char byte = 0;
        if (spawned == 0 && read(readyPipe[0], &byte, 1) == 1)
            run.readySeconds = since();
        close(readyPipe[0]);
    }
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    while (sampleHelpers && wait4(child, &status, WNOHANG, &usage) == 0) {
        run.helperKilobytes = std::max(run.helperKilobytes, helperKilobytes(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!sampleHelpers)
        wait4(child, &status, 0, &usage);
    run.seconds = since();
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

// The median of a sample and its spread (the first and the third quartile) as counters.
void report(benchmark::State& state, const std::string& name, std::vector<double> sample)
{
    if (sample.empty())
        return;
    std::sort(sample.begin(), sample.end());
    const auto at = [&](double q) {
        return sample[static_cast<size_t>(q * static_cast<double>(sample.size() - 1) + 0.5)];
    };
    state.counters[name] = at(0.5);
    state.counters[name + "Q1"] = at(0.25);
    state.counters[name + "Q3"] = at(0.75);
}

// A screen against its floor or peer, in interleaved pairs (the order alternating), so that
// both see the same machine: the ratios of their times and of their peak memories, each pair's
// own, as median and quartiles. With ready, the times are those to the ready byte.
void pair(benchmark::State& state, const QStringList& screen, const QStringList& floor, bool sampleHelpers, bool ready)
{
    std::vector<double> time, memory, screenMs, floorMs, screenMiB, floorMiB, helperMiB;
    bool screenFirst = true;
    for (auto _ : state) {
        Run s, f;
        if (screenFirst) {
            s = runOnce(screen, sampleHelpers, ready);
            f = runOnce(floor, false, ready);
        } else {
            f = runOnce(floor, false, ready);
            s = runOnce(screen, sampleHelpers, ready);
        }
        screenFirst = !screenFirst;
        const double st = ready ? s.readySeconds : s.seconds, ft = ready ? f.readySeconds : f.seconds;
        if (st <= 0 || ft <= 0) {
            state.SkipWithError("a run did not finish or did not say it was ready");
            return;
        }
        time.push_back(st / ft);
        memory.push_back(static_cast<double>(s.peakKilobytes) / static_cast<double>(f.peakKilobytes));
        screenMs.push_back(st * 1000);
        floorMs.push_back(ft * 1000);
        screenMiB.push_back(static_cast<double>(s.peakKilobytes) / 1024.0);
        floorMiB.push_back(static_cast<double>(f.peakKilobytes) / 1024.0);
        if (sampleHelpers)
            helperMiB.push_back(static_cast<double>(s.helperKilobytes) / 1024.0);
    }
    report(state, "timeRatio", time);
    report(state, "memoryRatio", memory);
    report(state, "ms", screenMs);
    report(state, "floorMs", floorMs);
    report(state, "MiB", screenMiB);
    report(state, "floorMiB", floorMiB);
    report(state, "helpersMiB", helperMiB);
}

QString screenshot() { return QDir::temp().filePath(QStringLiteral("help_screen_bench.png")); }

QStringList host(const char* fault, bool withScreenshot)
{
    QStringList command{QStringLiteral(TAVRO_PANEL_BINARY),
                        QStringLiteral("--root"),
                        QStringLiteral(TAVRO_EXAMPLE),
                        QStringLiteral("--headless"),
                        QStringLiteral("--set"),
                        QStringLiteral("Ch-1.intern<.hilfe_fehler>=%1").arg(QLatin1String(fault))};
    if (withScreenshot)
        command << QStringLiteral("--screenshot") << screenshot();
    return command;
}

QStringList floorWindow(bool withScreenshot)
{
    QStringList command{QStringLiteral(TAVRO_FLOOR_BINARY)};
    if (withScreenshot)
        command << screenshot();
    return command;
}

// The host until its screen is first painted.
QStringList ready(const char* fault) { return {QStringLiteral(TAVRO_READY_BINARY), QLatin1String(fault)}; }

// The help screens, run to their end by the panel host, against the bare window.
void textAgainstWindow(benchmark::State& state)
{
    pair(state, host("10003", state.range(0)), floorWindow(state.range(0)), false, false);
}
void videoAgainstWindow(benchmark::State& state)
{
    pair(state, host("7", state.range(0)), floorWindow(state.range(0)), false, false);
}
void pageAgainstWindow(benchmark::State& state)
{
    pair(state, host("12", state.range(0)), floorWindow(state.range(0)), true, false);
}
// A topic with a video (the default alarm) against a text topic, each until its text view is
// first painted.
void videoReadyAgainstText(benchmark::State& state) { pair(state, ready("7"), ready("10003"), false, true); }

BENCHMARK(textAgainstWindow)
    ->ArgName("screenshot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseRealTime();
BENCHMARK(videoReadyAgainstText)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(videoAgainstWindow)
    ->ArgName("screenshot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(pageAgainstWindow)
    ->ArgName("screenshot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
