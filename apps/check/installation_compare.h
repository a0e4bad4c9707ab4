// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/check/finding.h"
#include "apps/check/installation_survey.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tavro::check {

enum class Change { Added, Removed, Changed };

// One thing that differs between an older and a newer installation: what it is, what it
// concerns (a topic, a language, or the installation as a whole) and where it lies.
struct Difference {
    Change change = Change::Changed;
    // "topic", "detail", "text", "heading", "page", "picture", "video", "caption",
    // "project text", "language", "INI key", "file" or "link" (a link to a folder, by what it names).
    QString what;
    TopicKey topic;  // an empty designation: no topic's
    std::int32_t language = 0;  // the language number, 0 for none
    QString languageName;
    QString field;  // the detail field, the caption's group, the text key or "[Section] Key"
    QString location;  // in the newer installation; in the older one for what was removed
    QString before, after;  // the values, where a short one says what changed

    bool isTopics() const { return !topic.designation.isEmpty() || topic.art != 0; }
    // Whether it shows on the screens of a topic in a language (0: any language): a topic's
    // own change on its screens, a caption on every screen of its language, a change of the
    // whole installation (languages, INI keys, other files) on every screen.
    bool shows(const TopicKey& key, std::int32_t language) const;
};

QString changeName(Change change);  // "added", "removed", "changed"
// "M1 Alarms 7, English", "Deutsch" or "installation".
QString subjectOf(const Difference& difference);

struct Comparison {
    std::vector<Difference> differences;  // grouped by subject and sorted, so two runs say the same
    // What could not be read, naming the installation; a comparison with problems is incomplete.
    QStringList problems;
    // One line a difference, then a line with the count.
    QString toText() const;
};

// Compares two installations that have been read (InstallationSurvey::read or the check, whose
// reports give the problems met while reading): their languages, topics (detail fields, help
// texts, pages, pictures and videos), project texts (headings, captions and any other key),
// the INI entries as the profile reader reads them, and every other file of the two folders.
// Files are compared by their bytes; the databases and INI files by what they hold.
Comparison compareInstallations(InstallationSurvey& older, const Report& olderRead, InstallationSurvey& newer,
                                const Report& newerRead);

}  // namespace tavro::check
