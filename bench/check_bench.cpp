// The installation check over the example installation and, when TAVRO_LARGE_INSTALLATION
// names one (made by bench/make_installation.py), over a large installation: the survey alone
// and the whole check, videos opened by the panel's player included.
#include "apps/check/installation_check.h"

#include <benchmark/benchmark.h>

#include <QApplication>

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

// 0: the example installation, 1: the large one.
BENCHMARK(survey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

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
