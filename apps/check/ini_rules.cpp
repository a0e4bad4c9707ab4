// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// INI files: what the reader would read differently from what the file seems to say: line
// ends, the line limit, encodings, and lines that look like sections or entries but are not.
#include "apps/check/installation_check.h"

#include "src/shared/failure.h"
#include "src/shared/outside_file.h"
#include "src/shared/settings_text.h"

#include <QRegularExpression>

namespace tavro::check {

namespace {

// Goes through the lines with the current section in hand, since the test of machine keys depends
// on it. Lines that are neither a header nor an entry, such as comments and blank lines, are
// passed over.
void checkLines(CheckContext& c, const QString& where, const QStringList& lines)
{
    static const QRegularExpression header(QStringLiteral("^\\s*\\[\\s*([^\\]]*?)\\s*\\](.*)$"));
    // Splits an entry into leading blanks, name, blanks before the equals sign, and value. " F3 =
    // TRUE" gives " ", "F3", " " and " TRUE". A name cannot begin with a semicolon or bracket,
    // which keeps comments out.
    static const QRegularExpression entry(QStringLiteral("^(\\s*)([^=\\[;\\s][^=]*?)(\\s*)=(.*)$"));
    QString section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString at = QStringLiteral("%1, line %2").arg(where).arg(i + 1);
        if (const auto h = header.match(line); h.hasMatch()) {
            section = h.captured(1);
            // Rebuilds the header from the trimmed name and compares: "[ Machine1 ]" and
            // "[Machine1] x" both differ from "[Machine1]". The trimmed name is kept as the
            // section even so, and the entries below are still checked under it.
            if (line != u'[' + section + u']')
                c.add(Severity::Warning, QStringLiteral("ini-syntax"), at,
                      QStringLiteral("\"%1\" has blanks or text around the section name, so the reader does not find "
                                     "the section: write it as [%2].")
                          .arg(line, section));
            continue;
        }
        const auto e = entry.match(line);
        if (!e.hasMatch())
            continue;
        const QString name = e.captured(2);
        const QString value = e.captured(4);
        // Blanks after the equals sign do not count here; they stay part of the value.
        if (!e.captured(1).isEmpty() || !e.captured(3).isEmpty()) {
            c.add(Severity::Warning, QStringLiteral("ini-syntax"), at,
                  QStringLiteral("\"%1\" has blanks around the entry name, so the reader does not find the entry: "
                                 "write it as %2=%3.")
                      .arg(line, name.trimmed(), value.trimmed()));
            continue;
        }
        // The machine keys are read as booleans: only TRUE, in any case, counts.
        static const QRegularExpression key(QStringLiteral("^F(10|[1-9])$"), QRegularExpression::CaseInsensitiveOption);
        // Takes F1 to F10 in sections whose name begins with Machine. F3=true passes, while F3=1
        // and "F3= TRUE" are noted, the latter because the blank belongs to the value.
        if (section.startsWith(QLatin1String("Machine"), Qt::CaseInsensitive) && key.match(name).hasMatch() &&
            value.toUpper() != QLatin1String("TRUE") && value.toUpper() != QLatin1String("FALSE"))
            c.add(Severity::Note, QStringLiteral("ini-value"), at,
                  QStringLiteral(
                      "\"%1\" reads as not configured, because only TRUE configures a key: write %2=TRUE or %2=FALSE.")
                      .arg(line, name));
    }
}

void checkFile(CheckContext& c, const QString& name, bool lineBuffer)
{
    InstallationSurvey& s = c.survey;
    const QString full = s.path(name);
    if (!s.isNormalFile(full))
        return;
    const QString where = s.location(full);
    OutsideFile file(full, FileKind::IniFile, s.root());
    const QByteArray bytes = file.readAll();
    if (!file.isOpen()) {
        c.add(Severity::Error, QStringLiteral("ini-unreadable"), where,
              QStringLiteral("The reader refuses the file (%1), so no entry of it is read: put the INI file itself "
                             "there.")
                  .arg(file.why()));
        return;
    }

    // What the readers make of the file decides, not how it looks: both decode it the same way
    // (UTF-16 with a byte-order mark, UTF-8, else Windows-1252), and a file that still holds NUL
    // characters was saved as UTF-16 without its mark.
    if (decodeSettingsText(bytes).contains(QChar(0))) {
        c.add(Severity::Error, QStringLiteral("ini-encoding"), where,
              QStringLiteral("The file is UTF-16 without a byte-order mark, which the reader takes for 8-bit text "
                             "and finds no entry in: save it as UTF-8, as ANSI (Windows-1252) or as Unicode with "
                             "its byte-order mark."));
        return;
    }
    // The profile reader takes any line end; the line buffer is checked on the lines it reads.
    if (!lineBuffer)
        return;
    MService& ini = s.module().ini;
    try {
        ini.OpenIni(name, NameResolution::InInstallation, NotFoundMessage::Silent);
    } catch (const Failure& f) {
        if (f.number() == SubscriptOutOfRange)
            c.add(Severity::Error, QStringLiteral("ini-too-long"), where,
                  QStringLiteral(
                      "The file has more than 5000 lines, so the reader refuses all of it: keep it to 5000 lines."));
        else
            c.add(Severity::Error, QStringLiteral("ini-unreadable"), where,
                  QStringLiteral("The reader cannot read the file (%1): save it again.").arg(f.description()));
    }
    QStringList lines;
    qsizetype keptLineFeeds = 0;
    for (int i = 1; i <= ini.IniZeilenAnzahl; ++i) {
        lines << ini.IniZeilen[static_cast<size_t>(i)];
        keptLineFeeds += lines.back().count(u'\n');
    }
    ini.CloseIni();
    // A file with CR ends its lines at CR (or CR LF) only: an LF alone stays inside a line, which
    // then holds what the file shows as two. A file without any CR ends its lines at LF and
    // reads as its editor shows it.
    if (keptLineFeeds > 0) {
        c.add(Severity::Error, QStringLiteral("ini-line-ends"), where,
              QStringLiteral("The file mixes line ends: it ends lines with CR, so the reader keeps the %1 LF without "
                             "CR inside lines and misses the sections and entries after them: save it with one kind "
                             "of line end, Windows (CR LF) or Unix (LF).")
                  .arg(keptLineFeeds));
        return;
    }
    checkLines(c, where, lines);
}

}  // namespace

void checkIniFiles(CheckContext& c)
{
    c.progress(QStringLiteral("INI files"), 0, 0);
    checkFile(c, QStringLiteral("Parameter\\Program.ini"), false);
    checkFile(c, c.survey.ocxName() + u'\\' + c.survey.ocxName() + QStringLiteral(".ini"), true);
}

}  // namespace tavro::check
