// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Texts of the topics: help-text records and pages per language, headings, the captions of the
// detail groups, texts too long for the viewer, detail fields with too many values.
#include "apps/check/installation_check.h"

#include <future>
#include <memory>
#include <set>
#include <vector>

namespace tavro::check {

namespace {

// The viewer keeps this many lines of a help text.
constexpr int viewerLines = 100;
// Lines counted beyond that, enough to say by how much a text is too long.
constexpr int countedLines = 200;

// Built from names alone without looking at the disk, so a message can point to a page that has
// yet to be written. The topic number is the file name: topic 7 gives 7.htm.
QString pageLocation(const Topic& t, const Language& language)
{
    return QStringLiteral("Program/Help/%1/%2/%3/%4.htm")
        .arg(t.key.designation, kindName(t.key.art), language.name)
        .arg(t.key.number);
}

QString topicName(const Topic& t) { return QStringLiteral("%1 %2").arg(singularKindName(t.key.art)).arg(t.key.number); }

QString languagesWithPages(CheckContext& c, const Topic& t)
{
    QStringList names;
    // The pages are keyed by language number, so each number is turned into a name for the
    // message.
    for (const auto& [number, page] : t.pages)
        names << c.languageName(number);
    return names.join(QStringLiteral(", "));
}

// Whether the topic shows its help text in the text view in the language: it has no page there
// and is a defined alarm or warning.
bool inTextView(const Topic& t, std::int32_t language)
{
    return t.pages.count(language) == 0 && t.key.art != 3 && t.defined;
}

// A help text the text view shows.
struct ShownText {
    // Both pointers lead into the survey, so its topics and languages must stay where they are
    // until the function returned by startTextLengths has run. The text is held by value.
    const Topic* topic;
    const Language* language;
    QString text;
};

}  // namespace

// Measures the help texts in two phases. The call itself collects the texts and starts one thread
// per screen; the function it returns waits for the counts and adds the findings. Findings are
// added by the caller's thread alone, so the measuring threads do not touch the report. The
// returned function refers to c, which must outlive it, and it can run only once because it takes
// the results out of the futures.
std::function<void()> startTextLengths(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    // Shared ownership keeps the list alive for the threads and for the returned function after
    // this call has ended. The list is complete before the first thread starts and is only read
    // from then on, so it needs no lock.
    auto texts = std::make_shared<std::vector<ShownText>>();
    for (const auto& [key, topic] : s.topics)
        for (const Language& language : s.languages) {
            const auto record = topic.texts.find(language.number);
            if (inTextView(topic, language.number) && record != topic.texts.end() &&
                !record->second.trimmed().isEmpty())
                texts->push_back({&topic, &language, record->second});
        }
    // Each screen measures with its own surface, which only its own thread uses until all are
    // counted.
    auto counts = std::make_shared<std::vector<std::future<std::vector<int>>>>();
    // The launch policy forces a thread of its own; without it the counting could be put off until
    // get() is called. Each thread refers to its element of c.screens, so that vector must not
    // change while they run.
    for (const PanelGeometry& screen : c.screens)
        counts->push_back(std::async(std::launch::async, [&screen, texts] {
            std::vector<int> lines;
            lines.reserve(texts->size());
            for (const ShownText& shown : *texts)
                lines.push_back(screen.lineCount(shown.text, countedLines));
            return lines;
        }));
    return [&c, texts, counts] {
        for (size_t k = 0; k < c.screens.size(); ++k) {
            const PanelGeometry& screen = c.screens[k];
            // Blocks until this screen is counted and passes on an exception its thread ended
            // with. The counts are in the order of texts, so index i means the same text in both.
            const std::vector<int> lines = (*counts)[k].get();
            for (size_t i = 0; i < texts->size(); ++i) {
                const ShownText& shown = (*texts)[i];
                // Exactly 100 lines still fit. A count of 130 is reported as "130 lines", while
                // one that reached the counting limit reads "200 or more lines", since the real
                // number may be higher.
                if (lines[i] > viewerLines)
                    c.add(*shown.topic, Severity::Error, QStringLiteral("text-too-long"), shown.language->name,
                          screen.resolution, c.survey.textLocation(*shown.topic, shown.language->number),
                          QStringLiteral("At %1 pixels the text wraps to %2%3 lines but the viewer shows %4, so its "
                                         "end is lost: shorten it or give the topic a page.")
                              .arg(screen.resolution)
                              .arg(lines[i])
                              .arg(lines[i] >= countedLines ? QStringLiteral(" or more") : QString())
                              .arg(viewerLines));
            }
        }
    };
}

// Goes through each topic in each language and reports a missing page, a missing or empty text, a
// missing or too long heading, then the topic's overfull detail fields. The captions come last,
// because they are checked just for the languages gathered on the way. Line counts are left to
// startTextLengths.
void checkTopicTexts(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    std::set<std::int32_t> textViewLanguages;  // languages in which some topic shows the text view
    int done = 0;
    for (const auto& [key, topic] : s.topics) {
        c.progress(QStringLiteral("texts"), ++done, static_cast<int>(s.topics.size()));
        // One page in any language makes a page expected in all the others; a topic without pages
        // is judged by its database text instead.
        const bool pagesElsewhere = !topic.pages.empty();
        for (const Language& language : s.languages) {
            const bool page = topic.pages.count(language.number) > 0;
            const auto record = topic.texts.find(language.number);
            // The record is kept apart from the text, because the message below differs between a
            // row with a blank text and no row at all.
            const bool text = record != topic.texts.end() && !record->second.trimmed().isEmpty();
            if (!page && pagesElsewhere) {
                // With a database text the panel still has something to show, which lowers the
                // finding to a warning. Kind 3 has no such fallback, so there a missing page stays
                // an error even if a text exists.
                const bool fallback = text && key.art != 3;
                c.add(topic, fallback ? Severity::Warning : Severity::Error, QStringLiteral("page-missing"),
                      language.name, 0, pageLocation(topic, language),
                      fallback
                          ? QStringLiteral("%1 has a page in %2 but not in %3, so the %3 panel shows the database text "
                                           "instead: add the page.")
                                .arg(topicName(topic), languagesWithPages(c, topic), language.name)
                          : QStringLiteral(
                                "%1 has a page in %2 but not in %3, so the %3 panel shows an empty help: add the page.")
                                .arg(topicName(topic), languagesWithPages(c, topic), language.name));
            } else if (!page && topic.defined && !text) {
                // Reached only when the topic has no page in any language, so a topic gets either
                // page-missing or text-missing for a language, not both.
                c.add(topic, Severity::Error, QStringLiteral("text-missing"), language.name, 0,
                      s.textLocation(topic, language.number),
                      record != topic.texts.end()
                          ? QStringLiteral("The %1 text of %2 is empty, so the operator sees no help: write it into "
                                           "the field function.")
                                .arg(language.name, topicName(topic))
                          : QStringLiteral("%1 has no %2 text, so the operator sees an empty text view: add a row to "
                                           "%3Text with %3_ID %4, Language %5 and the text in function.")
                                .arg(topicName(topic), language.name,
                                     key.art == 2 ? QStringLiteral("Warning") : QStringLiteral("Alarm"))
                                .arg(topic.definitionId)
                                .arg(language.number));
            }
            // The detail groups belong to the text view, so their captions matter in a language as
            // soon as one topic is shown that way.
            if (inTextView(topic, language.number))
                textViewLanguages.insert(language.number);
            const QString heading = headingKey(key);
            const std::optional<QString> headingText = s.text(language.number, heading);
            // Without project texts every heading would be reported one by one, so the finding is
            // made only when they exist. A heading that is found goes on to the length test.
            if (s.hasProjectTexts() && !headingText)
                c.add(topic, Severity::Error, QStringLiteral("heading-missing"), language.name, 0,
                      s.projectTextLocation(heading, language.number),
                      QStringLiteral("The heading shows \"@%1\" on the %2 panel: add the text key %1 for language %3 "
                                     "to the project texts.")
                          .arg(heading, language.name)
                          .arg(language.number));
            else if (headingText)
                if (const auto why = headingRefusal(c.screens, *headingText,
                                                    s.projectTexts()->length(language.number, heading)))
                    c.add(topic, Severity::Error, QStringLiteral("heading-too-long"), language.name, 0,
                          s.projectTextLocation(heading, language.number), *why + u'.');
        }
        // A field holds up to four values separated by "/"; the group shows four lines.
        for (const auto& [field, value] : topic.details) {
            // "a/b/c/d/e" splits into five values, so the message names "e" as dropped. Empty
            // values between two slashes count as well.
            const QStringList values = value.split(u'/');
            if (values.size() > 4)
                c.add(topic, Severity::Warning, QStringLiteral("detail-values"), {}, 0,
                      s.definitionLocation(topic, field),
                      QStringLiteral("%1 holds %2 values but its group shows four, so \"%3\" is dropped: keep at most "
                                     "four values separated by \"/\".")
                          .arg(field)
                          .arg(values.size())
                          .arg(values.mid(4).join(u'/').trimmed()));
        }
    }

    // The captions of the six detail groups are text keys of the module.
    if (s.hasProjectTexts())
        for (std::int32_t number : textViewLanguages)
            for (int k = 0; k < 6; ++k) {
                // The keys end in .10 to .15, and the last digit is also the index of the group in
                // detailGroups.
                const QString key = s.ocxName() + QStringLiteral(".1") + QString::number(k);
                if (!s.text(number, key))
                    c.report.add({Severity::Error,
                                  QStringLiteral("text-key-missing"),
                                  {},
                                  {},
                                  0,
                                  c.languageName(number),
                                  0,
                                  s.projectTextLocation(key, number),
                                  QStringLiteral("The caption of the %1 group shows \"%2\" on the %3 panel: add the "
                                                 "text key %2 for language %4 to the project texts.")
                                      .arg(QLatin1String(detailGroups[k].field), key, c.languageName(number))
                                      .arg(number)});
            }
}

}  // namespace tavro::check
