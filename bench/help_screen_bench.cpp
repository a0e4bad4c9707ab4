// The help screen ready (created, initialised, shown, painted, offscreen) for a text topic, a
// topic with a video and a topic with a page of the example installation, against the floor: a
// bare Qt Widgets window of the same size; and the same with a screenshot saved as PNG, which
// costs a full screen's compression. Each run is a process of its
// own, so that its peak memory is its own; for a page, the web engine's helper processes are
// sampled as they run and their largest sum is reported besides.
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
    long peakKilobytes = 0;
    long helperKilobytes = 0;
};

Run runOnce(const QStringList& command, bool sampleHelpers)
{
    std::vector<std::string> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a).toStdString());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    Run run;
    if (posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ) != 0)
        return run;
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    rusage usage{};
    while (sampleHelpers && wait4(child, &status, WNOHANG, &usage) == 0) {
        run.helperKilobytes = std::max(run.helperKilobytes, helperKilobytes(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!sampleHelpers)
        wait4(child, &status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

void screen(benchmark::State& state, const QStringList& command, bool sampleHelpers)
{
    Run last;
    long peak = 0, helpers = 0;
    for (auto _ : state) {
        last = runOnce(command, sampleHelpers);
        peak = std::max(peak, last.peakKilobytes);
        helpers = std::max(helpers, last.helperKilobytes);
    }
    state.counters["peakMiB"] = static_cast<double>(peak) / 1024.0;
    if (sampleHelpers)
        state.counters["helpersMiB"] = static_cast<double>(helpers) / 1024.0;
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

void floorWindow(benchmark::State& state)
{
    QStringList command{QStringLiteral(TAVRO_FLOOR_BINARY)};
    if (state.range(0))
        command << screenshot();
    screen(state, command, false);
}
void textTopic(benchmark::State& state) { screen(state, host("10003", state.range(0)), false); }
void videoTopic(benchmark::State& state) { screen(state, host("7", state.range(0)), false); }
void pageTopic(benchmark::State& state) { screen(state, host("12", state.range(0)), true); }

BENCHMARK(floorWindow)
    ->ArgName("screenshot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(textTopic)
    ->ArgName("screenshot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(videoTopic)
    ->ArgName("screenshot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(pageTopic)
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
