// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The installation check over the example installation and, when TAVRO_LARGE_INSTALLATION
// names one (made by bench/make_installation.py), over a large installation: the survey alone
// and the whole check, videos probed included; --export-translations against writing the same
// TS files without counting lines, and the check's peak memory against a run without videos. Beside them, tavro-check
// as a user runs it: the check of the large installation by this build and, when
// TAVRO_BASELINE_CHECK names one, by the tavro-check of another build; and the atlas of the
// example by this build (and by the other build's) against its floor, 45 bare windows saving a
// PNG each, six at a time. Run with --benchmark_enable_random_interleaving=true, so that the
// repetitions of the atlases and the floor take turns.
#include "apps/check/installation_check.h"
#include "apps/check/translation_catalogue.h"
#include "apps/check/translations.h"
#include "apps/check/ts_file.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
// The installation linked file by file into a folder of its own, without its videos.
bool copyWithoutVideos(const QString& root, const QString& target)
{
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String(".mpg"), Qt::CaseInsensitive))
            continue;
        const QString copy = QDir(target).filePath(QDir(root).relativeFilePath(file));
        QDir().mkpath(QFileInfo(copy).path());
        if (::link(QFile::encodeName(file).constData(), QFile::encodeName(copy).constData()) != 0 &&
            !QFile::copy(file, copy))
            return false;
    }
    return true;
}

// The peak resident memory of one run of tavro-check --check, in KiB, or -1 when it failed.
long checkPeakKiB(const QString& root)
{
    const QByteArray program = QByteArrayLiteral(TAVRO_CHECK_BINARY);
    const QByteArray rootArgument = QFile::encodeName(root);
    std::vector<char*> argv{const_cast<char*>(program.constData()), const_cast<char*>("--check"),
                            const_cast<char*>("--root"), const_cast<char*>(rootArgument.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return usage.ru_maxrss;
}

// The peak memory of tavro-check --check on the large installation against the same
// installation without its videos, in interleaved pairs: "KiB" the check's mean peak, "floor"
// the mean peak without videos, "ratio" the one over the other.
void checkPeakMemoryAgainstNoVideos(benchmark::State& state)
{
    const QString root = qEnvironmentVariable("TAVRO_LARGE_INSTALLATION");
    if (root.isEmpty()) {
        state.SkipWithError("TAVRO_LARGE_INSTALLATION is not set");
        return;
    }
    QTemporaryDir bare;
    if (!copyWithoutVideos(root, bare.path())) {
        state.SkipWithError("cannot copy the installation");
        return;
    }
    double ours = 0, floor = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        long mine = 0, theirs = 0;
        if (oursFirst) {
            mine = checkPeakKiB(root);
            theirs = checkPeakKiB(bare.path());
        } else {
            theirs = checkPeakKiB(bare.path());
            mine = checkPeakKiB(root);
        }
        oursFirst = !oursFirst;
        if (mine < 0 || theirs < 0) {
            state.SkipWithError("tavro-check failed");
            return;
        }
        ours += static_cast<double>(mine);
        floor += static_cast<double>(theirs);
    }
    state.counters["KiB"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["floor"] = benchmark::Counter(floor, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / floor;
}

// The same TS files as --export-translations writes, from English into every other language,
// without the limits that count each help text's lines: the export's floor.
void writeTsWithoutCounting(const QString& root, const QString& output)
{
    InstallationSurvey survey(root);
    Report ignored;
    survey.read(ignored);
    const Language* source = survey.language(QStringLiteral("English"));
    TranslationCatalogue catalogue(survey, QString());
    for (const Language& target : survey.languages) {
        if (target.number == source->number)
            continue;
        TsFile ts;
        for (const TextSlot& slot : catalogue.textsFor(source->number, target.number)) {
            TextSlot inSource = slot;
            inSource.language = source->number;
            const std::optional<QString> existing = catalogue.value(slot);
            TsMessage m;
            m.id = idOfSlot(slot);
            m.source = textForTranslation(catalogue.value(inSource).value_or(QString()));
            m.comment = catalogue.label(slot);
            m.finished = existing && !existing->isEmpty();
            if (m.finished)
                m.translation = textForTranslation(*existing);
            const QString context = catalogue.context(slot);
            if (ts.contexts.empty() || ts.contexts.back().name != context)
                ts.contexts.push_back({context, {}});
            ts.contexts.back().messages.push_back(std::move(m));
        }
        QFile file(QDir(output).filePath(target.name + QStringLiteral(".ts")));
        if (file.open(QIODevice::WriteOnly))
            file.write(writeTs(ts));
    }
}

// --export-translations of the installation (English into every other language) and its
// floor, in interleaved pairs (which goes first alternates): the benchmark's time is the
// export's, "floor" the floor's mean time and "ratio" the export's time over the floor's.
void exportTranslationsAgainstItsFloor(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const QString root = installation(state);
    if (root.isEmpty()) {
        state.SkipWithError("TAVRO_LARGE_INSTALLATION is not set");
        return;
    }
    Clock::duration ours{}, floor{};
    bool oursFirst = true;
    for (auto _ : state) {
        QTemporaryDir exported, written;
        const auto timed = [](auto&& run) {
            const auto start = Clock::now();
            run();
            return Clock::now() - start;
        };
        const auto exportTurn = [&] {
            return timed([&] {
                exportTranslations({root, exported.path(), QStringLiteral("English"), {}, QString()},
                                   [](const QString&) { return 2; });
            });
        };
        const auto floorTurn = [&] { return timed([&] { writeTsWithoutCounting(root, written.path()); }); };
        Clock::duration mine{}, theirs{};
        if (oursFirst) {
            mine = exportTurn();
            theirs = floorTurn();
        } else {
            theirs = floorTurn();
            mine = exportTurn();
        }
        oursFirst = !oursFirst;
        ours += mine;
        floor += theirs;
        state.SetIterationTime(std::chrono::duration<double>(mine).count());
    }
    const double floorSeconds = std::chrono::duration<double>(floor).count();
    state.counters["floor"] = benchmark::Counter(floorSeconds, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / floorSeconds;
}

BENCHMARK(survey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(checkProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(atlasOfTheExample)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11);
BENCHMARK(exportTranslationsAgainstItsFloor)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(checkPeakMemoryAgainstNoVideos)->Unit(benchmark::kMillisecond)->Iterations(4);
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
