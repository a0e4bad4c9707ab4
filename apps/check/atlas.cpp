#include "apps/check/atlas.h"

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

QString topicFolder(const TopicKey& key)
{
    return QStringLiteral("%1_%2_%3").arg(safeName(key.designation), kindName(key.art)).arg(key.number);
}

QString html(const QString& text) { return text.toHtmlEscaped(); }

// The installation as the user named it: relative to the working folder when it lies inside.
QString shownRoot(const QString& root)
{
    const QString relative = QDir::current().relativeFilePath(root);
    return relative.startsWith(QLatin1String("..")) ? root : relative;
}

struct Screen {
    const Topic* topic = nullptr;
    Language language;
    int resolution = 1280;
    QString firstView;  // "page" or "text"
    QStringList files;  // relative to the output folder, in view order
    bool failed = false;
};

// The process variables that put the panel on a topic: the fault code, a machine of the
// topic's designation, the resolution and the reading direction.
QStringList variablesFor(InstallationSurvey& s, const Screen& screen)
{
    const TopicKey& key = screen.topic->key;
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
    const bool rightToLeft = (screen.language.number & 0x3FF) == 0x01;
    sets << QStringLiteral("Ch-1.intern<.hilfe_fehler>=%1").arg(code)
         << QStringLiteral("Ch-1.intern<.aktuelle_maschine>=%1").arg(machine)
         << QStringLiteral("Ch-1.param_client<.hilfemaschine>=%1").arg(machine)
         << QStringLiteral("parameter<.aufloesung>=%1").arg(screen.resolution)
         << QStringLiteral("Ch-1.param_client<.arabisch>=%1")
                .arg(rightToLeft ? QStringLiteral("true") : QStringLiteral("false"));
    return sets;
}

// The steps of one screen: the picture and video views first, then back to the first view,
// whose picture the host takes at the end, once a page has loaded.
QJsonObject scenarioFor(const Screen& screen, const QString& output, const QString& base)
{
    QJsonArray steps;
    const auto shot = [&](const QString& view) {
        steps.append(
            QJsonObject{{QStringLiteral("screenshot"), QDir(output).filePath(base + view + QStringLiteral(".png"))}});
    };
    if (!screen.topic->picture.isEmpty()) {
        steps.append(QJsonObject{{QStringLiteral("press"), 2}});
        shot(QStringLiteral("picture"));
    }
    if (!screen.topic->video.isEmpty()) {
        steps.append(QJsonObject{{QStringLiteral("waitVideo"), 10000}});
        steps.append(QJsonObject{{QStringLiteral("press"), 1}});
        steps.append(QJsonObject{{QStringLiteral("press"), 7}});
        steps.append(QJsonObject{{QStringLiteral("waitMs"), 800}});
        shot(QStringLiteral("video"));
        steps.append(QJsonObject{{QStringLiteral("press"), 8}});
    }
    if (!screen.topic->picture.isEmpty() || !screen.topic->video.isEmpty())
        steps.append(QJsonObject{{QStringLiteral("press"), 3}});
    return QJsonObject{{QStringLiteral("steps"), steps}};
}

void writeIndex(InstallationSurvey& s, const Report& findings, const AtlasSettings& settings,
                const std::vector<Screen>& screens, const std::vector<Language>& languages, const AtlasResult& result)
{
    QString out;
    out +=
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Atlas of %1</title>\n<style>\n"
                       "body{font-family:sans-serif;margin:1em;background:#f4f4f4}\n"
                       "section{background:#fff;margin:0 0 1em;padding:.5em 1em;border:1px solid #ccc}\n"
                       ".row{display:flex;gap:1.5em;align-items:flex-start}\n"
                       "table{border-collapse:collapse}td,th{padding:2px 4px;vertical-align:top;font-size:85%}\n"
                       "td{white-space:nowrap}img{width:140px;border:1px solid #888;margin:0 2px 2px 0}\n"
                       ".findings{flex:1;font-size:90%}.error{color:#b00000}.warning{color:#8a5a00}.note{color:#555}\n"
                       ".missing{display:inline-block;width:140px;height:105px;border:1px dashed "
                       "#b00000;color:#b00000;font-size:80%}\n"
                       "</style></head><body>\n")
            .arg(html(shownRoot(s.root())));
    const auto counted = [](int n, const char* word) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
    };
    out += QStringLiteral("<h1>Atlas of %1</h1>\n<p>%2, %3, %4, rendered in %5 s. Check: %6, %7, %8.</p>\n")
               .arg(html(shownRoot(s.root())), counted(static_cast<int>(s.topics.size()), "topic"),
                    counted(result.screens, "screen"), counted(result.pictures, "picture"))
               .arg(result.milliseconds / 1000.0, 0, 'f', 1)
               .arg(counted(findings.count(Severity::Error), "error"),
                    counted(findings.count(Severity::Warning), "warning"),
                    counted(findings.count(Severity::Note), "note"));
    const auto findingList = [](const std::vector<Finding>& list) {
        QString items;
        for (const Finding& f : list)
            items +=
                QStringLiteral("<li class=\"%1\"><b>%1</b> %2 <code>%3</code> %4<br>%5</li>\n")
                    .arg(severityName(f.severity), html(subjectOf(f)), html(f.kind), html(f.location), html(f.message));
        return items.isEmpty() ? QStringLiteral("<p>No findings.</p>\n")
                               : QStringLiteral("<ul>\n") + items + QStringLiteral("</ul>\n");
    };
    std::vector<Finding> general;
    for (const Finding& f : findings.findings())
        if (f.number == 0)
            general.push_back(f);
    out += QStringLiteral("<section id=\"installation\"><h2>Installation</h2>\n") + findingList(general) +
           QStringLiteral("</section>\n");

    for (const auto& [key, topic] : s.topics) {
        if (settings.only &&
            std::none_of(screens.begin(), screens.end(), [&](const Screen& screen) { return screen.topic == &topic; }))
            continue;
        out += QStringLiteral("<section id=\"%1\"><h2>%2 %3 %4</h2>\n<div class=\"row\"><table><tr><th></th>")
                   .arg(topicFolder(key), html(key.designation), kindName(key.art))
                   .arg(key.number);
        for (int r : settings.resolutions)
            out += QStringLiteral("<th>%1</th>").arg(r);
        out += QStringLiteral("</tr>\n");
        for (const Language& language : languages) {
            out += QStringLiteral("<tr><th>%1</th>").arg(html(language.name));
            for (int r : settings.resolutions) {
                out += QStringLiteral("<td>");
                for (const Screen& screen : screens)
                    if (screen.topic == &topic && screen.language.number == language.number && screen.resolution == r) {
                        for (const QString& file : screen.files) {
                            if (QFileInfo::exists(QDir(settings.output).filePath(file)))
                                out +=
                                    QStringLiteral(
                                        "<a href=\"%1\"><img src=\"%1\" loading=\"lazy\" alt=\"%2\" title=\"%2\"></a>")
                                        .arg(html(file), html(QFileInfo(file).completeBaseName()));
                            else
                                out += QStringLiteral("<div class=\"missing\">%1 not rendered</div>")
                                           .arg(html(QFileInfo(file).completeBaseName()));
                        }
                    }
                out += QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n<div class=\"findings\">") +
               findingList(findings.about(key.designation, kindName(key.art), key.number)) +
               QStringLiteral("</div></div></section>\n");
    }
    out += QStringLiteral("</body></html>\n");
    QFile index(QDir(settings.output).filePath(QStringLiteral("index.html")));
    if (index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        index.write(out.toUtf8());
}

}  // namespace

AtlasResult renderAtlas(InstallationSurvey& s, const Report& findings, const AtlasSettings& settings)
{
    QElapsedTimer clock;
    clock.start();
    AtlasResult result;
    QDir().mkpath(settings.output);
    QTemporaryDir scenarios;

    std::vector<Language> languages;
    for (const Language& l : s.languages)
        if (settings.languages.empty() ||
            std::find(settings.languages.begin(), settings.languages.end(), l.number) != settings.languages.end())
            languages.push_back(l);

    std::vector<Screen> screens;
    for (const auto& [key, topic] : s.topics)
        for (const Language& language : languages)
            for (int resolution : settings.resolutions) {
                if (settings.only && !settings.only(key, language.number))
                    continue;
                Screen screen{&topic, language, resolution};
                screen.firstView = topic.pages.count(language.number) ? QStringLiteral("page") : QStringLiteral("text");
                const QString base =
                    topicFolder(key) + u'/' + safeName(language.name) + u'_' + QString::number(resolution) + u'_';
                if (!topic.picture.isEmpty())
                    screen.files << base + QStringLiteral("picture.png");
                if (!topic.video.isEmpty())
                    screen.files << base + QStringLiteral("video.png");
                screen.files.prepend(base + screen.firstView + QStringLiteral(".png"));
                screens.push_back(screen);
            }
    result.screens = static_cast<int>(screens.size());

    std::deque<size_t> waiting;
    for (size_t i = 0; i < screens.size(); ++i)
        waiting.push_back(i);
    int running = 0, done = 0;
    QEventLoop loop;
    std::function<void()> startMore;
    startMore = [&] {
        while (running < std::max(1, settings.jobs) && !waiting.empty()) {
            const size_t index = waiting.front();
            waiting.pop_front();
            Screen& screen = screens[index];
            const QString base = screen.files.first().chopped(screen.firstView.size() + 4);
            const QString scenarioFile = scenarios.filePath(QStringLiteral("%1.json").arg(index));
            QFile file(scenarioFile);
            if (file.open(QIODevice::WriteOnly))
                file.write(QJsonDocument(scenarioFor(screen, settings.output, base)).toJson(QJsonDocument::Compact));
            file.close();
            QDir(settings.output).mkpath(QFileInfo(screen.files.first()).path());
            QStringList arguments{QStringLiteral("--headless"),
                                  QStringLiteral("--root"),
                                  s.root(),
                                  QStringLiteral("--language"),
                                  QString::number(screen.language.number),
                                  QStringLiteral("--font"),
                                  settings.fontFamily,
                                  QStringLiteral("--scenario"),
                                  scenarioFile,
                                  QStringLiteral("--screenshot"),
                                  QDir(settings.output).filePath(screen.files.first())};
            for (const QString& set : variablesFor(s, screen))
                arguments << QStringLiteral("--set") << set;
            auto* process = new QProcess(&loop);
            process->setProcessChannelMode(QProcess::MergedChannels);
            QObject::connect(
                process, &QProcess::finished, &loop, [&, process, index](int code, QProcess::ExitStatus status) {
                    Screen& finished = screens[index];
                    const QByteArray log = process->readAll();
                    for (const QString& f : finished.files)
                        if (QFileInfo::exists(QDir(settings.output).filePath(f)))
                            ++result.pictures;
                        else
                            finished.failed = true;
                    if (status != QProcess::NormalExit || code != 0 || finished.failed)
                        result.failures << QStringLiteral("%1 (exit %2): %3")
                                               .arg(finished.files.first())
                                               .arg(code)
                                               .arg(QString::fromLocal8Bit(log).trimmed().section(u'\n', -1));
                    process->deleteLater();
                    --running;
                    ++done;
                    if (settings.progress)
                        settings.progress(done, result.screens);
                    startMore();
                    if (running == 0 && waiting.empty())
                        loop.quit();
                });
            QObject::connect(
                process, &QProcess::errorOccurred, &loop, [&, process, index](QProcess::ProcessError error) {
                    if (error != QProcess::FailedToStart)
                        return;
                    result.failures
                        << QStringLiteral("%1: cannot start %2").arg(screens[index].files.first(), settings.panel);
                    screens[index].failed = true;
                    process->deleteLater();
                    --running;
                    ++done;
                    startMore();
                    if (running == 0 && waiting.empty())
                        loop.quit();
                });
            ++running;
            process->start(settings.panel, arguments);
            QTimer::singleShot(screenLimitMs, process, [process] { process->kill(); });
        }
    };
    if (!screens.empty()) {
        startMore();
        loop.exec();
    }
    result.milliseconds = clock.elapsed();
    for (const Screen& screen : screens)
        result.rendered.push_back(
            {screen.topic->key, screen.language.number, screen.resolution, screen.files, screen.failed});
    writeIndex(s, findings, settings, screens, languages, result);
    return result;
}

}  // namespace tavro::check
