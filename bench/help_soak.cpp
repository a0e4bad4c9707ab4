// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Soak in one process: the panel host creates the Help control through the module for the
// example installation, shows it, presses through every view and leaves it, then releases it and
// lets the event loop run its deferred deletions, over and over. Reported per topic: resident
// memory and open file descriptors averaged over the first and the last thousand cycles (a tenth
// of a shorter run), and their growth.
//
//   build/bench/help_soak [--cycles-text N] [--cycles-media N] 2>/dev/null | grep -v '^key operation'
// (the host prints each key operation it receives).
#include "apps/panel/panel_host.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEvent>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace tavro::panel {
namespace {

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long openDescriptors()
{
    return static_cast<long>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

void runEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// One life of the help: create, show, every view and its keys, leave with key 7, destroy.
void cycle(PanelHost& host)
{
    host.createHelp();
    host.showHelp();
    runEvents();
    for (int key : {5, 6, 8, 1, 6, 7, 8, 2, 4, 3, 11, 2, 7})
        host.diagnostics()->PressFooterKey(key);
    runEvents();
    host.destroyHelp();
    runEvents();
}

struct Figures {
    std::vector<long> rss, fds;
    static double mean(const std::vector<long>& v, size_t from, size_t to)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += static_cast<double>(v[i]);
        return to > from ? sum / static_cast<double>(to - from) : 0;
    }
};

void soak(benchmark::State& state, int fault)
{
    HostOptions o;
    o.root = QStringLiteral(TAVRO_EXAMPLE);
    o.headless = true;
    o.language = 1033;
    o.sets = {{QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QString::number(fault)}};
    PanelHost host(o);
    Figures f;
    for (auto _ : state) {
        cycle(host);
        f.rss.push_back(residentKiB());
        f.fds.push_back(openDescriptors());
    }
    // The first and last thousand cycles; a tenth of the run where it has fewer than 10,000.
    const size_t n = f.rss.size(), window = std::max<size_t>(1, std::min<size_t>(1000, n / 10));
    state.counters["rss_first_KiB"] = Figures::mean(f.rss, 0, window);
    state.counters["rss_last_KiB"] = Figures::mean(f.rss, n - window, n);
    state.counters["rss_growth_KiB"] = Figures::mean(f.rss, n - window, n) - Figures::mean(f.rss, 0, window);
    state.counters["fds_first"] = Figures::mean(f.fds, 0, window);
    state.counters["fds_last"] = Figures::mean(f.fds, n - window, n);
    state.counters["failures"] = host.failureCount();
}

}  // namespace
}  // namespace tavro::panel

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int textCycles = 10000, mediaCycles = 1000;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--cycles-text") == 0)
            textCycles = std::atoi(argv[++i]);
        else if (i + 1 < argc && std::strcmp(argv[i], "--cycles-media") == 0)
            mediaCycles = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    QApplication app(restCount, rest.data());
    using tavro::panel::soak;
    // Warning 3 has a text only; alarm 12 a page; alarm 7 a text, a picture and a video.
    benchmark::RegisterBenchmark("soak/textTopic", [](benchmark::State& s) { soak(s, 10003); })
        ->Iterations(textCycles)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("soak/pageTopic", [](benchmark::State& s) { soak(s, 12); })
        ->Iterations(mediaCycles)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("soak/videoTopic", [](benchmark::State& s) { soak(s, 7); })
        ->Iterations(mediaCycles)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
