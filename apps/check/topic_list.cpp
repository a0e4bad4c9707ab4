// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/topic_list.h"

#include "src/shared/logging.h"

#include <QJsonObject>

namespace tavro::check {

namespace {

// Lists the topics of the installation, as plain text lines or as JSON objects, with the languages
// in which each topic has a heading, a help text and a page. Both forms walk the survey's topics
// in their order and hand languagesWith one of three predicates of the same signature, so a new
// column of languages takes one more predicate and an entry in each form. Names read from the
// installation go through printable before they are put out.
QStringList languagesWith(InstallationSurvey& s, const Topic& topic,
                          bool (*has)(InstallationSurvey&, const Topic&, const Language&))
{
    QStringList names;
    for (const Language& l : s.languages)
        if (has(s, topic, l))
            names << printable(l.name);
    return names;
}

bool hasText(InstallationSurvey&, const Topic& t, const Language& l)
{
    // A record that is empty or holds nothing but blanks counts as no text, so the language is
    // left out of the list.
    const auto it = t.texts.find(l.number);
    return it != t.texts.end() && !it->second.trimmed().isEmpty();
}
bool hasPage(InstallationSurvey&, const Topic& t, const Language& l) { return t.pages.count(l.number) > 0; }
bool hasHeading(InstallationSurvey& s, const Topic& t, const Language& l)
{
    // Whatever value the lookup finds counts, without the test for blanks that hasText makes.
    return s.text(l.number, headingKey(t.key)).has_value();
}

}  // namespace

QString topicListText(InstallationSurvey& s)
{
    QString out;
    const auto list = [](const QStringList& names) { return names.isEmpty() ? QStringLiteral("-") : names.join(u','); };
    // Names of the installation are made printable (the languages' already in languagesWith).
    for (const auto& [key, topic] : s.topics)
        out += QStringLiteral("%1 %2 %3  heading: %4  text: %5  page: %6  video: %7  picture: %8\n")
                   .arg(printable(key.designation), kindName(key.art))
                   .arg(key.number)
                   .arg(list(languagesWith(s, topic, hasHeading)), list(languagesWith(s, topic, hasText)),
                        list(languagesWith(s, topic, hasPage)),
                        topic.video.isEmpty() ? QStringLiteral("-") : printable(s.location(topic.video)),
                        topic.picture.isEmpty() ? QStringLiteral("-") : printable(s.location(topic.picture)));
    return out;
}

// Gives the same facts as topicListText, but a missing video or picture becomes a JSON null and a
// column without languages an empty array, where the text form writes "-" for both.
QJsonArray topicListJson(InstallationSurvey& s)
{
    QJsonArray out;
    for (const auto& [key, topic] : s.topics)
        out.append(QJsonObject{
            {QStringLiteral("designation"), printable(key.designation)},
            {QStringLiteral("kind"), kindName(key.art)},
            {QStringLiteral("number"), key.number},
            {QStringLiteral("heading"), QJsonArray::fromStringList(languagesWith(s, topic, hasHeading))},
            {QStringLiteral("text"), QJsonArray::fromStringList(languagesWith(s, topic, hasText))},
            {QStringLiteral("page"), QJsonArray::fromStringList(languagesWith(s, topic, hasPage))},
            {QStringLiteral("video"),
             topic.video.isEmpty() ? QJsonValue() : QJsonValue(printable(s.location(topic.video)))},
            {QStringLiteral("picture"),
             topic.picture.isEmpty() ? QJsonValue() : QJsonValue(printable(s.location(topic.picture)))},
        });
    return out;
}

}  // namespace tavro::check
