// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/compare_atlas.h"

#include "src/shared/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <tuple>

namespace tavro::check {

namespace {

// Puts the changed screens of two installations side by side, one picture per topic, language and
// resolution, and writes an index of the differences. renderCompareAtlas first renders each side
// as an atlas of its own, limited to topics and languages that a difference shows on, and pairs
// the screens of both sides in a map by ScreenKey. For each pair, columnOf loads the views,
// findingsOf picks the findings and compose draws both columns. writeIndex comes last, because it
// walks the same map and needs the subjects and failures gathered on the way.
constexpr int margin = 16;
constexpr int textSize = 15;  // pixels
constexpr int listedDifferences = 8;  // on a picture; the index lists them all
const QColor paper(0xf4, 0xf4, 0xf4);

// One screen as the two sides rendered it. One pointer is null when only one side has the screen,
// but never both, since an entry is made at the moment a screen is stored in it. The pointers own
// nothing: they lead into the AtlasResults of renderCompareAtlas.
struct Pair {
    const RenderedScreen* older = nullptr;
    const RenderedScreen* newer = nullptr;
    QString name;  // the picture's file name in OUT
    QString topicFolder;  // the topic's section in each side's index
};

using ScreenKey = std::tuple<TopicKey, std::int32_t, int>;

QString html(const QString& text) { return text.toHtmlEscaped(); }

// "M1_Alarms_7/English_1280_text.png" gives "M1_Alarms_7_English_1280.png".
QString pairName(const RenderedScreen& screen)
{
    // Cutting at the last underscore drops the view's suffix, so the name stands for the whole
    // screen, and replacing the slash puts the picture directly into OUT. The screen must have at
    // least one file.
    const QString first = screen.files.first();
    return first.left(first.lastIndexOf(u'_')).replace(u'/', u'_') + QStringLiteral(".png");
}

QString findingLine(const Finding& f)
{
    return QStringLiteral("%1 [%2] %3: %4").arg(severityName(f.severity), f.kind, f.location, f.message);
}

// The findings of one side that concern the screen.
QStringList findingsOf(const Report& findings, const TopicKey& key, const QString& language, int resolution)
{
    QStringList lines;
    // A finding without a language or with resolution 0 concerns the topic as a whole and goes on
    // each of its pictures; one for 800 goes only on those 800 wide. Languages are compared by
    // name, not by number.
    for (const Finding& f : findings.about(key.designation, kindName(key.art), key.number))
        if ((f.language.isEmpty() || f.language == language) && (f.resolution == 0 || f.resolution == resolution))
            lines << findingLine(f);
    return lines;
}

QString differenceLine(const Difference& d)
{
    QString line = QStringLiteral("%1: %2 %3").arg(subjectOf(d), changeName(d.change), d.what);
    if (!d.field.isEmpty())
        line += u' ' + d.field;
    if (!d.location.isEmpty())
        line += QStringLiteral("  ") + d.location;
    // Applied to the joined line, so that all parts are covered at once. The picture shows this
    // line as it is; the index escapes it for HTML as well.
    return printable(line);
}

// One side: its views one below the other, or a sign where it has none.
struct Column {
    std::vector<QImage> views;
    QString missing;  // why there is nothing to show
    QStringList findings;
    int width = 0, viewsHeight = 0;
};

// Loads the views of one side from its own atlas folder. A view that cannot be loaded is skipped
// and leaves its name in missing, which compose shows only when the column has no view at all.
Column columnOf(const RenderedScreen* screen, const QString& sideFolder, const QString& absent)
{
    Column c;
    if (!screen) {
        c.missing = absent;
        return c;
    }
    for (const QString& file : screen->files) {
        QImage view(QDir(sideFolder).filePath(file));
        if (view.isNull()) {
            c.missing = QStringLiteral("%1 not rendered").arg(QFileInfo(file).completeBaseName());
            continue;
        }
        c.width = std::max(c.width, view.width());
        // The margin counts only between views, so two views of 600 give 600 + 16 + 600 = 1216.
        // The height and the empty test must be read before the push, which moves the image away
        // and fills the vector.
        c.viewsHeight += view.height() + (c.views.empty() ? 0 : margin);
        c.views.push_back(std::move(view));
    }
    return c;
}

// Measures what drawLines will draw, so that compose can size the image beforehand. Wrapping,
// width and the gap of 2 pixels must match in both; the height of 100000 merely leaves room for
// any wrapping. No lines give 0.
int textHeight(const QFontMetrics& metrics, int width, const QStringList& lines)
{
    int height = 0;
    for (const QString& line : lines)
        height += metrics.boundingRect(0, 0, width, 100000, Qt::TextWordWrap, line).height() + 2;
    return height;
}

void drawLines(QPainter& p, int x, int y, int width, const QStringList& lines, const QColor& colour)
{
    p.setPen(colour);
    for (const QString& line : lines) {
        const QRect r = p.boundingRect(x, y, width, 100000, Qt::TextWordWrap, line);
        p.drawText(QRect(x, y, width, r.height()), Qt::TextWordWrap, line);
        y += r.height() + 2;
    }
}

QImage compose(const QString& title, const QStringList& differences, const QString& olderLabel, Column older,
               const QString& newerLabel, Column newer, int resolution, const QFont& font)
{
    // The resolution is the least width of a column and three quarters of it the least height, so
    // a pair without any loaded view still gets boxes, of 1280 by 960 at 1280.
    const int width = std::max({older.width, newer.width, resolution});
    // A side without pictures takes the size of the other, so that the two stay side by side.
    const int viewsHeight = std::max({older.viewsHeight, newer.viewsHeight, resolution * 3 / 4});
    const QFontMetrics metrics(font);
    QFont bold = font;
    bold.setBold(true);
    const int line = metrics.height() + 2;
    // The title and the differences run across both columns and the margin between them, hence the
    // text width of 2 * width + margin. drawLines is given the same width below.
    const int header = margin + line + textHeight(metrics, 2 * width + margin, differences) + margin;
    const int findingsHeight =
        std::max(textHeight(metrics, width, older.findings), textHeight(metrics, width, newer.findings));
    // The terms follow the drawing order: header, label line, views, margin, findings heading,
    // findings, margin. Anything added to the loop below must be added here too, or the bottom of
    // the picture is cut off.
    const int height = header + line + viewsHeight + margin + line + findingsHeight + margin;

    // Two columns with a margin left, between and right: at 1280 that is 2 * 1280 + 3 * 16 = 2608
    // pixels.
    QImage image(2 * width + 3 * margin, height, QImage::Format_RGB32);
    image.fill(paper);
    QPainter p(&image);
    p.setFont(bold);
    p.setPen(Qt::black);
    // Drawing at a point takes y as the baseline, so the ascent is added to keep the text below
    // the margin.
    p.drawText(margin, margin + metrics.ascent(), title);
    p.setFont(font);
    drawLines(p, margin, margin + line, 2 * width + margin, differences, QColor(0x30, 0x30, 0x80));
    int x = margin;
    // The pairs hold references, so neither labels nor images are copied.
    for (const auto& [label, column] : {std::pair<const QString&, Column&>{olderLabel, older}, {newerLabel, newer}}) {
        int y = header;
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(label, Qt::ElideMiddle, width));
        p.setFont(font);
        y += line;
        if (column.views.empty()) {
            p.setPen(QPen(QColor(0xb0, 0, 0), 1, Qt::DashLine));
            // An outline one pixel wide reaches one pixel beyond the given size, hence the - 1 to
            // stay within the column.
            p.drawRect(x, y, width - 1, viewsHeight - 1);
            p.drawText(QRect(x, y, width, viewsHeight), Qt::AlignCenter, column.missing);
        }
        for (const QImage& view : column.views) {
            p.drawImage(x, y, view);
            y += view.height() + margin;
        }
        // Counted from the header, not from the end of the last view, so that the findings of both
        // sides start at the same height even when their views differ.
        y = header + line + viewsHeight + margin;
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(x, y + metrics.ascent(),
                   column.findings.isEmpty() ? QStringLiteral("No findings.") : QStringLiteral("Findings:"));
        p.setFont(font);
        drawLines(p, x, y + line, width, column.findings, QColor(0x70, 0x20, 0x00));
        x += width + margin;
    }
    return image;
}

void writeIndex(const QString& output, const QString& olderRoot, const QString& newerRoot, const Comparison& comparison,
                const std::map<ScreenKey, Pair>& pairs, const std::map<ScreenKey, QString>& subjects,
                const QStringList& failures)
{
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Changes from %1 to %2</title>\n"
                       "<style>body{font-family:sans-serif;margin:1em;background:#f4f4f4}\n"
                       "section{background:#fff;margin:0 0 1em;padding:.5em 1em;border:1px solid #ccc}\n"
                       "img{max-width:100%;border:1px solid #888}li{font-size:90%}.failure{color:#b00000}\n"
                       "</style></head><body>\n")
            .arg(html(olderRoot), html(newerRoot));
    out += QStringLiteral("<h1>Changes from %1 to %2</h1>\n<p>%3 changes, %4 screens side by side (old left, new "
                          "right). Each side's own atlas: <a href=\"old/index.html\">old</a>, "
                          "<a href=\"new/index.html\">new</a>.</p>\n")
               .arg(html(olderRoot), html(newerRoot))
               .arg(comparison.differences.size())
               .arg(pairs.size());
    out += QStringLiteral("<section id=\"changes\"><h2>Changes</h2>\n<ul>\n");
    for (const Difference& d : comparison.differences)
        out += QStringLiteral("<li>%1</li>\n").arg(html(differenceLine(d)));
    out += QStringLiteral("</ul>\n");
    for (const QString& line : comparison.problems + failures)
        out += QStringLiteral("<p class=\"failure\">%1</p>\n").arg(html(printable(line)));
    out += QStringLiteral("</section>\n");
    // The picture's name serves as section id, link and image source at once, while %3 leads to
    // the topic's section in each side's own index. subjects.at throws for an unknown key, so each
    // pair needs its subject before this runs.
    for (const auto& [key, pair] : pairs)
        out += QStringLiteral("<section id=\"%1\"><h2>%2</h2>\n<p>Findings: <a href=\"old/index.html#%3\">old</a>, "
                              "<a href=\"new/index.html#%3\">new</a></p>\n<a href=\"%1\"><img src=\"%1\" "
                              "loading=\"lazy\" alt=\"%2\"></a></section>\n")
                   .arg(html(pair.name), html(subjects.at(key)), html(pair.topicFolder));
    out += QStringLiteral("</body></html>\n");
    QFile index(QDir(output).filePath(QStringLiteral("index.html")));
    if (index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        index.write(out.toUtf8());
}

}  // namespace

CompareAtlasResult renderCompareAtlas(InstallationSurvey& older, const Report& olderFindings, InstallationSurvey& newer,
                                      const Report& newerFindings, const Comparison& comparison,
                                      const AtlasSettings& settings)
{
    CompareAtlasResult result;
    // Serves as the filter of both atlases: a topic and language is rendered on both sides as soon
    // as one difference shows on it. Without differences no screen is rendered.
    const auto changed = [&](const TopicKey& key, std::int32_t language) {
        return std::any_of(comparison.differences.begin(), comparison.differences.end(),
                           [&](const Difference& d) { return d.shows(key, language); });
    };
    const QString olderFolder = QDir(settings.output).filePath(QStringLiteral("old"));
    const QString newerFolder = QDir(settings.output).filePath(QStringLiteral("new"));
    std::map<ScreenKey, Pair> pairs;
    // Declared outside the loop because pairs keeps pointers into the rendered lists. These must
    // not be reassigned or changed until the last picture is composed.
    AtlasResult sides[2];
    for (int side = 0; side < 2; ++side) {
        AtlasSettings one = settings;
        one.output = side == 0 ? olderFolder : newerFolder;
        one.only = changed;
        sides[side] = renderAtlas(side == 0 ? older : newer, side == 0 ? olderFindings : newerFindings, one);
        for (const QString& failure : sides[side].failures)
            result.failures << (side == 0 ? QStringLiteral("old: ") : QStringLiteral("new: ")) + failure;
        for (const RenderedScreen& screen : sides[side].rendered) {
            // Such a screen has no first file to derive the picture's name and the topic's folder
            // from.
            if (screen.files.isEmpty())
                continue;
            // The first side that has the screen creates the entry and the other finds it again,
            // so a screen that exists on one side alone still gets its picture.
            Pair& pair = pairs[{screen.screen.topic, screen.screen.language, screen.screen.resolution}];
            (side == 0 ? pair.older : pair.newer) = &screen;
            // The newer side's names win, as for a renamed language.
            pair.name = pairName(screen);
            // "M1_Alarms_7/English_1280_text.png" gives "M1_Alarms_7".
            pair.topicFolder = screen.files.first().section(u'/', 0, 0);
        }
    }

    QFont font(settings.fontFamily);
    font.setPixelSize(textSize);
    std::map<ScreenKey, QString> subjects;
    for (const auto& [key, pair] : pairs) {
        const auto& [topic, language, resolution] = key;
        const RenderedScreen& any = pair.newer ? *pair.newer : *pair.older;
        // Carries only the topic and language, so that subjectOf words the heading just as it does
        // for the differences.
        Difference where;
        where.topic = topic;
        where.language = language;
        QString languageName;
        // The newer installation comes second, so its name wins when both know the number; a
        // language that only the older one has keeps its name there.
        for (const InstallationSurvey* s : {&older, &newer})
            for (const Language& l : s->languages)
                if (l.number == language)
                    languageName = l.name;
        where.languageName = languageName;
        subjects[key] = QStringLiteral("%1, %2 px").arg(subjectOf(where)).arg(resolution);

        QStringList differences;
        for (const Difference& d : comparison.differences)
            if (d.shows(topic, language))
                differences << differenceLine(d);
        // The closing line takes one of the eight places. Of 12 differences the first 7 stay and
        // 12 - 8 + 1 = 5 are summed up as "and 5 more"; exactly 8 are shown in full.
        if (differences.size() > listedDifferences) {
            const auto more = differences.size() - listedDifferences + 1;
            differences = differences.mid(0, listedDifferences - 1);
            differences << QStringLiteral("and %1 more: see index.html").arg(more);
        }
        Column left = columnOf(pair.older, olderFolder, QStringLiteral("not in the old installation"));
        Column right = columnOf(pair.newer, newerFolder, QStringLiteral("not in the new installation"));
        if (pair.older)
            left.findings = findingsOf(olderFindings, topic, languageName, resolution);
        if (pair.newer)
            right.findings = findingsOf(newerFindings, topic, languageName, resolution);
        const QImage image =
            compose(subjects[key], differences, QStringLiteral("old: ") + QDir::toNativeSeparators(older.root()),
                    std::move(left), QStringLiteral("new: ") + QDir::toNativeSeparators(newer.root()), std::move(right),
                    any.screen.resolution, font);
        // QImage::save picks the format by the suffix, so the name has to end in .png.
        if (image.save(QDir(settings.output).filePath(pair.name)))
            ++result.screens;
        else
            result.failures << QStringLiteral("%1: cannot be written").arg(pair.name);
    }
    writeIndex(settings.output, older.root(), newer.root(), comparison, pairs, subjects, result.failures);
    return result;
}

}  // namespace tavro::check
