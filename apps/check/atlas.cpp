// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/atlas.h"

#include "src/shared/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tavro::check {

namespace {

// Renders an installation's screens by topic, language and resolution, and writes an HTML contact
// sheet that shows the pictures beside the check's findings. renderAtlas drives it: atlasScreens
// builds the flat list of screens, renderScreens draws them, and writeIndex lays the outcome out
// as one table per topic. The list and the table both take their languages from chosenLanguages,
// so rows and rendered screens agree. The findings come by reference and are read only once
// renderScreens has returned, so meanwhile can still fill them.
std::vector<Language> chosenLanguages(const InstallationSurvey& s, const AtlasSettings& settings)
{
    std::vector<Language> languages;
    // The result follows the survey's order, not that of settings.languages: with languages 1, 2,
    // 3 in the survey, a choice of {3, 1, 3} gives 1, 3. A repeated number adds no second row, and
    // a number the survey lacks is passed over.
    for (const Language& l : s.languages)
        if (settings.languages.empty() ||
            std::find(settings.languages.begin(), settings.languages.end(), l.number) != settings.languages.end())
            languages.push_back(l);
    return languages;
}

QString html(const QString& text) { return text.toHtmlEscaped(); }

// The installation as the user named it: relative to the working folder when it lies inside.
QString shownRoot(const QString& root)
{
    // A root on another Windows drive comes back as an absolute path, which is then shown as it
    // is.
    const QString relative = QDir::current().relativeFilePath(root);
    return relative.startsWith(QLatin1String("..")) ? root : relative;
}

void writeIndex(InstallationSurvey& s, const Report& findings, const AtlasSettings& settings,
                const std::vector<RenderedScreen>& screens, const std::vector<Language>& languages,
                const AtlasResult& result)
{
    QString out;
    // In the style sheet no percent sign is followed by a digit, so arg finds no marker but the %1
    // of the title. Keep it so when adding rules.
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
    // The first arg call fills %1 to %4, which leaves %5 as the lowest marker for the seconds and
    // %6 to %8 for the last call. 12340 ms is shown as 12.3 s.
    out += QStringLiteral("<h1>Atlas of %1</h1>\n<p>%2, %3, %4, rendered in %5 s. Check: %6, %7, %8.</p>\n")
               .arg(html(shownRoot(s.root())), counted(static_cast<int>(s.topics.size()), "topic"),
                    counted(result.screens, "screen"), counted(result.pictures, "picture"))
               .arg(result.milliseconds / 1000.0, 0, 'f', 1)
               .arg(counted(findings.count(Severity::Error), "error"),
                    counted(findings.count(Severity::Warning), "warning"),
                    counted(findings.count(Severity::Note), "note"));
    const auto findingList = [](const std::vector<Finding>& list) {
        QString items;
        // Escaping comes after printable, so whatever printable puts in is escaped too. All five
        // texts go into one arg call, which substitutes in a single pass: a "%2" inside a message
        // stays as written.
        for (const Finding& f : list)
            items +=
                QStringLiteral("<li class=\"%1\"><b>%1</b> %2 <code>%3</code> %4<br>%5</li>\n")
                    .arg(severityName(f.severity), html(printable(subjectOf(f))), html(printable(f.kind)),
                         html(printable(f.location)), html(printable(f.message)));
        return items.isEmpty() ? QStringLiteral("<p>No findings.</p>\n")
                               : QStringLiteral("<ul>\n") + items + QStringLiteral("</ul>\n");
    };
    std::vector<Finding> general;
    // The number alone decides: a finding that names a designation but no fault number is listed
    // here too.
    for (const Finding& f : findings.findings())
        if (f.number == 0)
            general.push_back(f);
    out += QStringLiteral("<section id=\"installation\"><h2>Installation</h2>\n") + findingList(general) +
           QStringLiteral("</section>\n");

    for (const auto& [key, topic] : s.topics) {
        // With a filter set, a topic without a requested screen gets no section; without one, each
        // topic is listed. The init-capture gives the structured binding a name the lambda may
        // capture before C++20.
        if (settings.only && std::none_of(screens.begin(), screens.end(),
                                          [&key = key](const RenderedScreen& r) { return r.screen.topic == key; }))
            continue;
        // The id is the anchor that the comparison's index links to, using the folder part of a
        // picture's path. Both must stay the same name.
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
                for (const RenderedScreen& screen : screens)
                    if (screen.screen.topic == key && screen.screen.language == language.number &&
                        screen.screen.resolution == r) {
                        for (const QString& file : screen.files) {
                            // The disk decides whether a picture is shown. A listed file that does
                            // not exist gets a dashed box of a 4:3 picture's size (140 * 3 / 4 =
                            // 105), whereas a screen without files leaves its cell empty.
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

std::vector<AtlasScreen> atlasScreens(const InstallationSurvey& s, const AtlasSettings& settings)
{
    std::vector<AtlasScreen> screens;
    // The order is topic, language, resolution, and the filter is asked once per topic and
    // language, not per resolution. Two topics in three languages at three resolutions give 18
    // screens.
    for (const auto& [key, topic] : s.topics)
        for (const Language& language : chosenLanguages(s, settings))
            if (!settings.only || settings.only(key, language.number))
                for (int resolution : settings.resolutions)
                    screens.push_back(AtlasScreen{key, language.number, resolution});
    return screens;
}

AtlasResult renderAtlas(InstallationSurvey& s, const Report& findings, const AtlasSettings& settings,
                        const std::function<void()>& meanwhile)
{
    const RenderedScreens rendered = renderScreens(s, atlasScreens(s, settings), settings, meanwhile);
    AtlasResult result;
    result.screens = static_cast<int>(rendered.screens.size());
    result.pictures = rendered.pictures;
    result.failures = rendered.failures;
    result.milliseconds = rendered.milliseconds;
    result.rendered = rendered.screens;
    // Comes after the result is filled, since the index prints its counts and time, and after
    // rendering, since it looks for the picture files.
    writeIndex(s, findings, settings, rendered.screens, chosenLanguages(s, settings), result);
    return result;
}

}  // namespace tavro::check
