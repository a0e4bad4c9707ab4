// The installation check over the example installation and, when TAVRO_LARGE_INSTALLATION
// names one (made by bench/make_installation.py), over a large installation: the survey alone
// and the whole check, videos opened by the panel's player included. Beside them, tavro-check
// as a user runs it: the check of the large installation by this build and, when
// TAVRO_BASELINE_CHECK names one, by the tavro-check of another build; and the atlas of the
// example by this build (and by the other build's) against its floor, 45 bare windows saving a
// PNG each, six at a time. Run with --benchmark_enable_random_interleaving=true, so that the
// repetitions of the atlases and the floor take turns.
#include "apps/check/installation_check.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

namespace {

using namespace tavro;
using namespace tavro::check;

QString installation(const benchmark::State& state)
{
    if (state.range(0) == 0)
        return QStringLiteral(TAVRO_EXAMPLE);
    return qEnvironmentVariable("TAVRO_LARGE_INSTALLATION");
}

void survey(benchmark::State& state)
{
    const QString root = installation(state);
    if (root.isEmpty()) {
        state.SkipWithError("TAVRO_LARGE_INSTALLATION is not set");
        return;
    }
    for (auto _ : state) {
        InstallationSurvey s(root);
        Report report;
        s.read(report);
        benchmark::DoNotOptimize(s.topics.size());
        state.counters["topics"] = static_cast<double>(s.topics.size());
    }
}

void wholeCheck(benchmark::State& state)
{
    const QString root = installation(state);
    if (root.isEmpty()) {
        state.SkipWithError("TAVRO_LARGE_INSTALLATION is not set");
        return;
    }
    for (auto _ : state) {
        InstallationSurvey s(root);
        Report report;
        checkInstallation(s, CheckSettings{}, report);
        benchmark::DoNotOptimize(report.findings().size());
    }
}

// Runs the programs, at most `together` at a time; false when one fails.
bool runAll(std::deque<std::pair<QString, QStringList>> runs, int together)
{
    std::vector<std::unique_ptr<QProcess>> running;
    bool ok = true;
    while (!runs.empty() || !running.empty()) {
        while (static_cast<int>(running.size()) < together && !runs.empty()) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(runs.front().first, runs.front().second);
            runs.pop_front();
            running.push_back(std::move(p));
        }
        running.front()->waitForFinished(-1);
        ok = ok && running.front()->exitStatus() == QProcess::NormalExit && running.front()->exitCode() == 0;
        running.erase(running.begin());
    }
    return ok;
}

// 0: the tavro-check TAVRO_BASELINE_CHECK names, 1: this build's.
void checkProgram(benchmark::State& state)
{
    const QString root = qEnvironmentVariable("TAVRO_LARGE_INSTALLATION");
    const QString program =
        state.range(0) == 0 ? qEnvironmentVariable("TAVRO_BASELINE_CHECK") : QStringLiteral(TAVRO_CHECK_BINARY);
    if (root.isEmpty() || program.isEmpty()) {
        state.SkipWithError("TAVRO_LARGE_INSTALLATION or TAVRO_BASELINE_CHECK is not set");
        return;
    }
    for (auto _ : state) {
        QProcess check;
        check.start(program, {QStringLiteral("--check"), QStringLiteral("--root"), root});
        check.waitForFinished(-1);
        if (check.exitStatus() != QProcess::NormalExit || check.exitCode() > 1)
            state.SkipWithError("tavro-check failed");
    }
}

// 0: the tavro-check TAVRO_BASELINE_CHECK names, 1: this build's.
void atlasOfTheExample(benchmark::State& state)
{
    const QString program =
        state.range(0) == 0 ? qEnvironmentVariable("TAVRO_BASELINE_CHECK") : QStringLiteral(TAVRO_CHECK_BINARY);
    if (program.isEmpty()) {
        state.SkipWithError("TAVRO_BASELINE_CHECK is not set");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir out;
        if (!runAll(
                {{program,
                  {QStringLiteral("--atlas"), out.path(), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE)}}},
                1))
            state.SkipWithError("the atlas failed");
    }
}

// The atlas's floor: 45 bare windows of the design screen's size, each saving its PNG, six at
// a time.
void bareWindowsAsTheAtlas(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir out;
        std::deque<std::pair<QString, QStringList>> runs;
        for (int i = 0; i < 45; ++i)
            runs.emplace_back(QStringLiteral(TAVRO_FLOOR_BINARY),
                              QStringList{out.filePath(QStringLiteral("%1.png").arg(i))});
        if (!runAll(runs, 6))
            state.SkipWithError("a bare window failed");
    }
}

// 0: the example installation, 1: the large one.
BENCHMARK(survey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(checkProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(atlasOfTheExample)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11);
BENCHMARK(bareWindowsAsTheAtlas)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
