// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/screen_rendering.h"

#include "src/shared/headless_screens.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

namespace tavro::check {

namespace {

// How long a screen may take before its panel process is stopped.
constexpr int screenLimitMs = 60000;

// The screens a panel process has in hand: it runs the next while the last one's pictures are
// written.
constexpr size_t screensInHand = 2;

QString safeName(QString name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    name.replace(unsafe, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("_") : name;
}

// What a screen starts in the panel process besides the help: a process that has started it
// for one screen has it ready for the next.
enum class Engine { None, Media, Web };

// A screen as the panel renders it.
struct Job {
    size_t index = 0;  // in the result
    const Topic* topic = nullptr;
    Language language;
    int resolution = 1280;
    bool page = false;  // the first view is a page, else the text
    Engine engine = Engine::None;
    // Given to a process that has no other screen in hand: it was in hand with others when its
    // process ended.
    bool alone = false;
};

// How long a screen takes to render, roughly: its views, the video's the longest.
int cost(const Job& job)
{
    return (job.topic->video.isEmpty() ? 0 : 4) + (job.page ? 2 : 0) + (job.topic->picture.isEmpty() ? 0 : 1);
}

// The process variables that put the panel on a topic: the fault code, a machine of the
// topic's designation, the resolution and the reading direction.
QStringList variablesFor(const InstallationSurvey& s, const Job& job)
{
    const TopicKey& key = job.topic->key;
    int machine = 0;
    for (const Machine& m : s.machines)
        if (m.designation == key.designation)
            machine = m.number;
    QStringList sets;
    if (machine == 0) {
        machine = 1;
        sets << QStringLiteral("parameter<.maschinenbez_1>=%1").arg(key.designation);
    }
    const int code = (key.art - 1) * 10000 + key.number;
    // Arabic is the panels' right-to-left language (primary language 1).
    const bool rightToLeft = (job.language.number & 0x3FF) == 0x01;
    sets << QStringLiteral("Ch-1.intern<.hilfe_fehler>=%1").arg(code)
         << QStringLiteral("Ch-1.intern<.aktuelle_maschine>=%1").arg(machine)
         << QStringLiteral("Ch-1.param_client<.hilfemaschine>=%1").arg(machine)
         << QStringLiteral("parameter<.aufloesung>=%1").arg(job.resolution)
         << QStringLiteral("Ch-1.param_client<.arabisch>=%1")
                .arg(rightToLeft ? QStringLiteral("true") : QStringLiteral("false"));
    return sets;
}

// The steps of one screen: the picture and video views first, then back to the first view,
// whose picture the host takes at the end, once a page has loaded.
QJsonObject scenarioFor(const Job& job, const QStringList& files)
{
    QJsonArray steps;
    int next = 1;
    const auto shot = [&] { steps.append(QJsonObject{{QStringLiteral("screenshot"), files[next++]}}); };
    if (!job.topic->picture.isEmpty()) {
        steps.append(QJsonObject{{QStringLiteral("press"), 2}});
        shot();
    }
    if (!job.topic->video.isEmpty()) {
        steps.append(QJsonObject{{QStringLiteral("waitVideo"), 10000}});
        steps.append(QJsonObject{{QStringLiteral("press"), 1}});
        steps.append(QJsonObject{{QStringLiteral("press"), 7}});
        steps.append(QJsonObject{{QStringLiteral("waitVideoPicture"), 10000}});
        shot();
    }
    if (!job.topic->picture.isEmpty() || !job.topic->video.isEmpty())
        steps.append(QJsonObject{{QStringLiteral("press"), 3}});
    return QJsonObject{{QStringLiteral("steps"), steps}};
}

// The panel processes and the screens they take in turn.
class PanelPool {
public:
    PanelPool(InstallationSurvey& survey, const ScreenRendering& rendering, RenderedScreens& result)
        : survey_(survey), rendering_(rendering), result_(result)
    {
    }

    void add(const Job& job) { waiting_.push_back(job); }

    // Until every screen is done. The longest screens go first, so that no process is left with
    // a long one while the others have ended.
    // meanwhile runs once the processes have their first screens, beside them.
    void run(const std::function<void()>& meanwhile)
    {
        total_ = static_cast<int>(waiting_.size());
        std::stable_sort(waiting_.begin(), waiting_.end(),
                         [](const Job& a, const Job& b) { return cost(a) > cost(b); });
        const size_t processes = std::min(waiting_.size(), static_cast<size_t>(std::max(1, rendering_.jobs)));
        for (size_t i = 0; i < processes; ++i)
            startWorker();
        if (meanwhile) {
            std::vector<Worker*> started;
            for (const auto& w : workers_)
                started.push_back(w.get());
            for (Worker* w : started)
                w->process.waitForBytesWritten(screenLimitMs);
            meanwhile();
        }
        if (!workers_.empty())
            loop_.exec();
    }

private:
    struct Worker {
        QProcess process;
        QTimer limit;  // of the first screen in hand
        std::deque<Job> inHand;  // the screens sent to it and not done yet, in turn
        QByteArray partial;  // output that is not a whole line yet
        QStringList log;  // what it wrote since its last screen was done
        Engine engine = Engine::None;  // what its screens have started so far
        bool stopped = false;  // over the limit of a screen
        bool failedToStart = false;
    };

    void startWorker()
    {
        auto owned = std::make_unique<Worker>();
        Worker* w = owned.get();
        workers_.push_back(std::move(owned));
        w->process.setProcessChannelMode(QProcess::MergedChannels);
        w->limit.setSingleShot(true);
        w->limit.setInterval(screenLimitMs);
        QObject::connect(&w->limit, &QTimer::timeout, &loop_, [w] {
            w->stopped = true;
            w->process.kill();
        });
        QObject::connect(&w->process, &QProcess::readyRead, &loop_, [this, w] { read(*w); });
        QObject::connect(&w->process, &QProcess::finished, &loop_,
                         [this, w](int code, QProcess::ExitStatus status) { ended(*w, code, status); });
        QObject::connect(&w->process, &QProcess::errorOccurred, &loop_, [this, w](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                cannotStart(*w);
        });
        w->process.start(rendering_.panel, {QStringLiteral("--screens")});
        if (!w->failedToStart)
            sendNext(*w);
    }

    // The next screens for a process, up to screensInHand: the longest that waits or, for a
    // process that has started the web engine or the media back end, one that needs it, so that
    // few processes start them.
    void sendNext(Worker& w)
    {
        while (!waiting_.empty() && w.inHand.size() < screensInHand && !(!w.inHand.empty() && w.inHand.front().alone)) {
            auto pick = waiting_.end();
            for (auto it = waiting_.begin(); it != waiting_.end() && pick == waiting_.end(); ++it)
                if (it->alone || (w.engine != Engine::None && it->engine == w.engine))
                    pick = it;
            if (pick == waiting_.end())
                pick = waiting_.begin();
            if (pick->alone && !w.inHand.empty())
                break;
            const Job job = *pick;
            waiting_.erase(pick);
            if (job.engine != Engine::None)
                w.engine = job.engine;
            if (w.inHand.empty())
                w.limit.start();
            w.inHand.push_back(job);
            w.process.write(
                QJsonDocument(QJsonArray::fromStringList(argumentsFor(job))).toJson(QJsonDocument::Compact) + '\n');
        }
        if (w.inHand.empty())
            w.process.closeWriteChannel();
    }

    QStringList argumentsFor(const Job& job)
    {
        const RenderedScreen& screen = result_.screens[job.index];
        QStringList files;
        for (const QString& f : screen.files)
            files << QDir(rendering_.output).filePath(f);
        const QString scenarioFile = scenarios_.filePath(QStringLiteral("%1.json").arg(job.index));
        QFile file(scenarioFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(scenarioFor(job, files)).toJson(QJsonDocument::Compact));
        file.close();
        QDir(rendering_.output).mkpath(QFileInfo(screen.files.first()).path());
        QStringList arguments{QStringLiteral("--root"),       survey_.root(),
                              QStringLiteral("--language"),   QString::number(job.language.number),
                              QStringLiteral("--font"),       rendering_.fontFamily,
                              QStringLiteral("--scenario"),   scenarioFile,
                              QStringLiteral("--screenshot"), files.first()};
        for (const QString& set : variablesFor(survey_, job))
            arguments << QStringLiteral("--set") << set;
        return arguments;
    }

    void read(Worker& w)
    {
        w.partial += w.process.readAll();
        for (qsizetype end = w.partial.indexOf('\n'); end >= 0; end = w.partial.indexOf('\n')) {
            const QString line = QString::fromLocal8Bit(w.partial.left(end)).trimmed();
            w.partial.remove(0, end + 1);
            const QLatin1String done(headless::screenDoneLine);
            if (!w.inHand.empty() && line.startsWith(done)) {
                const Job job = w.inHand.front();
                w.inHand.pop_front();
                finish(job, line.mid(done.size()).toInt(), QString(), w.log);
                w.log.clear();
                if (!w.inHand.empty())
                    w.limit.start();
                else
                    w.limit.stop();
                sendNext(w);
            } else if (!line.isEmpty()) {
                w.log << line;
            }
        }
    }

    // A screen is done: every picture it was to write counts, and a screen with one missing
    // or a panel that said it failed is reported with the panel's last word on it.
    void finish(const Job& job, int code, const QString& why, const QStringList& log)
    {
        RenderedScreen& screen = result_.screens[job.index];
        screen.rendered = true;
        for (const QString& f : screen.files)
            if (QFileInfo::exists(QDir(rendering_.output).filePath(f)))
                ++result_.pictures;
            else
                screen.rendered = false;
        if (code != 0 || !screen.rendered || !why.isEmpty()) {
            screen.rendered = false;
            result_.failures << QStringLiteral("%1 (%2): %3")
                                    .arg(screen.files.first(),
                                         why.isEmpty() ? QStringLiteral("exit %1").arg(code) : why,
                                         log.isEmpty() ? QString() : log.last());
        }
        ++done_;
        if (rendering_.progress)
            rendering_.progress(done_, total_);
    }

    // A panel process ended: after its last screen, or during one, which is reported; with
    // several in hand, which of them it ended on is not known, so each is rendered again, alone.
    // A new process takes the screens that still wait.
    void ended(Worker& w, int code, QProcess::ExitStatus status)
    {
        w.limit.stop();
        read(w);
        if (w.inHand.size() == 1) {
            const QString why = w.stopped ? QStringLiteral("stopped after %1 s").arg(screenLimitMs / 1000)
                                : status == QProcess::CrashExit ? QStringLiteral("the panel crashed")
                                                                : QStringLiteral("the panel ended, exit %1").arg(code);
            finish(w.inHand.front(), code, why, w.log);
        } else {
            for (auto it = w.inHand.rbegin(); it != w.inHand.rend(); ++it) {
                waiting_.push_front(*it);
                waiting_.front().alone = true;
            }
        }
        const bool lost = !w.inHand.empty();
        w.inHand.clear();
        if (lost && !waiting_.empty())
            startWorker();
        retire(w);
    }

    // The panel program cannot be started at all: no screen can be rendered.
    void cannotStart(Worker& w)
    {
        w.failedToStart = true;
        for (auto it = w.inHand.rbegin(); it != w.inHand.rend(); ++it)
            waiting_.push_front(*it);
        w.inHand.clear();
        w.limit.stop();
        while (!waiting_.empty()) {
            RenderedScreen& screen = result_.screens[waiting_.front().index];
            result_.failures << QStringLiteral("%1: cannot start %2").arg(screen.files.first(), rendering_.panel);
            waiting_.pop_front();
            ++done_;
        }
        retire(w);
    }

    // The process object goes once its signals are handled.
    void retire(Worker& w)
    {
        for (auto it = workers_.begin(); it != workers_.end(); ++it)
            if (it->get() == &w) {
                retired_.push_back(std::move(*it));
                workers_.erase(it);
                break;
            }
        // Done once every screen is and every process has ended.
        if (workers_.empty())
            loop_.quit();
    }

    InstallationSurvey& survey_;
    const ScreenRendering& rendering_;
    RenderedScreens& result_;
    QTemporaryDir scenarios_;
    std::deque<Job> waiting_;
    std::vector<std::unique_ptr<Worker>> workers_, retired_;
    QEventLoop loop_;
    int total_ = 0, done_ = 0;
};

}  // namespace

QString topicFolder(const TopicKey& key)
{
    return QStringLiteral("%1_%2_%3").arg(safeName(key.designation), kindName(key.art)).arg(key.number);
}

RenderedScreens renderScreens(InstallationSurvey& survey, const std::vector<AtlasScreen>& screens,
                              const ScreenRendering& rendering, const std::function<void()>& meanwhile)
{
    QElapsedTimer clock;
    clock.start();
    RenderedScreens result;
    QDir().mkpath(rendering.output);
    PanelPool pool(survey, rendering, result);
    for (const AtlasScreen& screen : screens) {
        result.screens.push_back(RenderedScreen{screen, {}, false});
        const auto topic = survey.topics.find(screen.topic);
        const auto language = std::find_if(survey.languages.begin(), survey.languages.end(),
                                           [&](const Language& l) { return l.number == screen.language; });
        const QString name = QStringLiteral("%1 %2 %3, language %4, %5 px")
                                 .arg(screen.topic.designation, kindName(screen.topic.art))
                                 .arg(screen.topic.number)
                                 .arg(screen.language)
                                 .arg(screen.resolution);
        if (topic == survey.topics.end() || language == survey.languages.end()) {
            result.failures << QStringLiteral("%1: the installation has no such %2")
                                   .arg(name, topic == survey.topics.end() ? QStringLiteral("topic")
                                                                           : QStringLiteral("language"));
            continue;
        }
        Job job{result.screens.size() - 1, &topic->second, *language, screen.resolution};
        job.page = topic->second.pages.count(language->number) > 0;
        job.engine = job.page ? Engine::Web : !topic->second.video.isEmpty() ? Engine::Media : Engine::None;
        const QString base = topicFolder(screen.topic) + u'/' + safeName(language->name) + u'_' +
                             QString::number(screen.resolution) + u'_';
        QStringList& files = result.screens.back().files;
        files << base + (job.page ? QStringLiteral("page.png") : QStringLiteral("text.png"));
        if (!topic->second.picture.isEmpty())
            files << base + QStringLiteral("picture.png");
        if (!topic->second.video.isEmpty())
            files << base + QStringLiteral("video.png");
        pool.add(job);
    }
    pool.run(meanwhile);
    result.milliseconds = clock.elapsed();
    return result;
}

}  // namespace tavro::check
