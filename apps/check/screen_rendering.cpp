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

#include <deque>
#include <memory>
#include <optional>

namespace tavro::check {

namespace {

// How long a screen may take before its panel process is stopped.
constexpr int screenLimitMs = 60000;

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
};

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

    // Until every screen is done.
    void run()
    {
        total_ = static_cast<int>(waiting_.size());
        if (total_ == 0)
            return;
        const size_t processes = std::min(waiting_.size(), static_cast<size_t>(std::max(1, rendering_.jobs)));
        for (size_t i = 0; i < processes; ++i)
            startWorker();
        loop_.exec();
    }

private:
    struct Worker {
        QProcess process;
        QTimer limit;
        std::optional<Job> job;  // the screen it renders now
        QByteArray partial;  // output that is not a whole line yet
        QStringList log;  // what it wrote for the screen it renders now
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

    // The next screen for a process: one that needs what the process has started already, if
    // any waits, so that few processes start the web engine or the media back end.
    void sendNext(Worker& w)
    {
        if (waiting_.empty()) {
            w.process.closeWriteChannel();
            return;
        }
        auto pick = waiting_.begin();
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
            if (it->engine == w.engine) {
                pick = it;
                break;
            }
        w.job = *pick;
        waiting_.erase(pick);
        if (w.job->engine != Engine::None)
            w.engine = w.job->engine;
        w.log.clear();
        w.process.write(QJsonDocument(QJsonArray::fromStringList(argumentsFor(*w.job))).toJson(QJsonDocument::Compact) +
                        '\n');
        w.limit.start();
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
            if (w.job && line.startsWith(done)) {
                w.limit.stop();
                finish(w, line.mid(done.size()).toInt(), QString());
                sendNext(w);
            } else if (!line.isEmpty()) {
                w.log << line;
            }
        }
    }

    // A screen is done: every picture it was to write counts, and a screen with one missing
    // or a panel that said it failed is reported with the panel's last word on it.
    void finish(Worker& w, int code, const QString& why)
    {
        RenderedScreen& screen = result_.screens[w.job->index];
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
                                         w.log.isEmpty() ? QString() : w.log.last());
        }
        w.job.reset();
        ++done_;
        if (rendering_.progress)
            rendering_.progress(done_, total_);
    }

    // A panel process ended: after its last screen, or during one, which is reported; a
    // new process takes the screens that still wait.
    void ended(Worker& w, int code, QProcess::ExitStatus status)
    {
        w.limit.stop();
        read(w);
        if (w.job) {
            const QString why = w.stopped ? QStringLiteral("stopped after %1 s").arg(screenLimitMs / 1000)
                                : status == QProcess::CrashExit ? QStringLiteral("the panel crashed")
                                                                : QStringLiteral("the panel ended, exit %1").arg(code);
            finish(w, code, why);
            if (!waiting_.empty())
                startWorker();
        }
        retire(w);
    }

    // The panel program cannot be started at all: no screen can be rendered.
    void cannotStart(Worker& w)
    {
        w.failedToStart = true;
        if (w.job)
            waiting_.push_front(*w.job);
        w.job.reset();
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
                              const ScreenRendering& rendering)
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
    pool.run();
    result.milliseconds = clock.elapsed();
    return result;
}

}  // namespace tavro::check
