// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Pages: every local reference (pictures, style sheets, scripts, links) must name a file of
// the installation that exists.
#include "apps/check/installation_check.h"

#include "src/shared/failure.h"
#include "src/shared/outside_file.h"
#include "src/shared/settings_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tavro::check {

namespace {

// Scans the text with two patterns and does not parse the HTML, so matches inside comments and
// scripts count too. Attribute references come first, then those in url(...), and duplicates stay.
QStringList referencesIn(const QString& page)
{
    // The raw string needs its own delimiter because the pattern itself contains a parenthesis
    // followed by a quote. The three groups stand for double-quoted, single-quoted and unquoted
    // values.
    static const QRegularExpression attribute(
        QStringLiteral(R"re((?:src|href|background|poster|data)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cssUrl(QStringLiteral(R"re(url\(\s*(?:"([^"]*)"|'([^']*)'|([^)\s]*))\s*\))re"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QRegularExpression* pattern : {&attribute, &cssUrl})
        for (auto it = pattern->globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Only the group of the quoting style used has a start; the others report -1. An empty
            // quoted value still has one and is added as an empty string, which checkPages skips.
            for (int g = 1; g <= 3; ++g)
                if (m.capturedStart(g) >= 0)
                    out << m.captured(g).trimmed();
        }
    return out;
}

}  // namespace

void checkPages(CheckContext& c)
{
    InstallationSurvey& s = c.survey;
    // Asks for at least two characters before the colon, so "mailto:" is a scheme but the drive in
    // "C:/a.png" is not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    int done = 0;
    for (const auto& [key, topic] : s.topics) {
        // Counts topics, including those without pages.
        c.progress(QStringLiteral("pages"), ++done, static_cast<int>(s.topics.size()));
        for (const auto& [number, page] : topic.pages) {
            OutsideFile file(page, FileKind::Page, s.root());
            const QByteArray bytes = file.readAll();
            if (!file.isOpen())
                continue;
            const QString where = s.location(page);
            const QString folder = QFileInfo(where).path();
            const QString language = c.languageName(number);
            for (QString reference : referencesIn(decodeSettingsText(bytes))) {
                if (reference.isEmpty() || reference.startsWith(u'#'))
                    continue;
                // The size test comes first, as the third character is read.
                const bool drive =
                    reference.size() > 2 && reference[1] == u':' && (reference[2] == u'\\' || reference[2] == u'/');
                const bool fileUrl = reference.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
                // A file: address also looks like a scheme, so it is exempted here and reported as
                // outside below.
                if (!drive && !fileUrl && scheme.match(reference).hasMatch())
                    continue;  // the web, mail and the like are no files of the installation
                // Fragment and query are cut off before decoding, so an encoded "#" in a file name
                // survives: "a%23b.png#top" becomes "a#b.png".
                QString name = QUrl::fromPercentEncoding(reference.section(u'#', 0, 0).section(u'?', 0, 0).toUtf8());
                name.replace(u'\\', u'/');
                // The folder is relative to the installation, so climbing above its root leaves a
                // leading "..". From "Help/English", "../a.png" becomes "Help/a.png", while
                // "../../../a.png" becomes "../a.png" and counts as outside.
                const QString relative = QDir::cleanPath(folder + u'/' + name);
                bool outside = drive || fileUrl || name.startsWith(u'/') || relative == QLatin1String("..") ||
                               relative.startsWith(QLatin1String("../"));
                QString full;
                if (!outside) {
                    try {
                        // A name the installation refuses to resolve is reported like one outside
                        // it and does not end the check.
                        full = s.platform().installation.resolve(relative);
                    } catch (const Failure&) {
                        outside = true;
                    }
                }
                if (outside) {
                    c.add(topic, Severity::Error, QStringLiteral("page-reference"), language, 0, where,
                          QStringLiteral("The page refers to \"%1\", which lies outside the installation and is not "
                                         "shown: copy the file next to the page and refer to it by a relative name.")
                              .arg(reference));
                } else if (!s.isNormalFile(full)) {
                    // Both values go into one arg() call: the reference may contain "%20", which a
                    // second, chained call would take for a place marker.
                    c.add(topic, Severity::Error, QStringLiteral("page-reference"), language, 0, where,
                          QStringLiteral(
                              "The page refers to \"%1\", which does not exist: add %2 or correct the reference.")
                              .arg(reference, relative));
                } else {
                    // Only files found to exist are recorded, by absolute path.
                    c.referenced.insert(QFileInfo(full).absoluteFilePath());
                }
            }
        }
    }
}

}  // namespace tavro::check
