// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The installation check: each deliberate mistake of the mistakes installation gives its
// finding, the example installation checks clean, the JSON report is valid and stable, and the
// atlas of the example links every picture it renders.
#include "apps/check/installation_check.h"
#include "apps/check/screen_rendering.h"
#include "tests/support/test_helpers.h"
#include "tavro_check_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <set>

using namespace tavro;
using namespace tavro::check;
using tavro::testing::tavroCheck;
using tavro::testing::ToolRun;

namespace {

// Runs the check in two ways: in process through checked(), which gives a Report to search, and as
// a separate program through tavroCheck(), whose exit code and output are compared. The table
// expectedFindings is read in both directions, once to prove that its rows are found and once to
// prove that nothing else is. Tests that need another installation copy the mistakes tree to a
// temporary directory and change a file there, so the shared tree stays as it is. The last test
// leaves the check aside and drives renderScreens with a shell script in place of the panel.
const QString mistakes = QStringLiteral(TAVRO_FIXTURES "/mistakes");
const QString example = QStringLiteral(TAVRO_EXAMPLE);

// Makes a new survey and report on each call, so a changed copy of a tree never meets results read
// from another root.
Report checked(const QString& root)
{
    InstallationSurvey survey(root);
    Report report;
    CheckSettings settings;
    settings.videoTimeoutMs = 5000;
    checkInstallation(survey, settings, report);
    return report;
}

// The static local runs the check at the first call only, and the tests over expectedFindings
// share the const result. A test that changes files has to call checked() on its own copy instead.
const Report& mistakesReport()
{
    static const Report report = checked(mistakes);
    return report;
}

// The mistake text only labels a failed expectation; has() compares the other four members
// exactly. The subject is matched against subjectOf(finding), not against a member of the finding.
struct Expected {
    const char* mistake;
    const char* kind;
    Severity severity;
    const char* subject;
    const char* location;
};

const Expected expectedFindings[] = {
    {"no German text for alarm 2", "text-missing", Severity::Error, "M1 Alarms 2, Deutsch",
     "Program/HelpText.mdb, AlarmText (Alarm_ID 2, Language 1031)"},
    {"a page in English only", "page-missing", Severity::Error, "M1 Alarms 3, Deutsch",
     "Program/Help/M1/Alarms/Deutsch/3.htm"},
    {"no German heading", "heading-missing", Severity::Error, "M1 Alarms 4, Deutsch",
     "Program/Kestrano.vws, Texts (TextKey Alarms.M1.4, Language 1031)"},
    {"a caption without its German text", "text-key-missing", Severity::Error, "Deutsch",
     "Program/Kestrano.vws, Texts (TextKey Tavro.15, Language 1031)"},
    {"120 lines of text", "text-too-long", Severity::Error, "M1 Alarms 5, English, 800 px",
     "Program/HelpText.mdb, AlarmText (Alarm_ID 5, Language 1033)"},
    {"five sensor values", "detail-values", Severity::Warning, "M1 Alarms 6",
     "Program/HelpText.mdb, AlarmDefinition.Sensor (AlarmID 6)"},
    {"the help text as a number column", "field-type", Severity::Warning, "installation",
     "Program/HelpText.mdb, WarningText.function"},
    {"a JPEG cut off", "picture-unreadable", Severity::Error, "M1 Alarms 2", "Program/Help/M1/Alarms/Picture/2.jpg"},
    {"a PNG picture", "picture-format", Severity::Error, "M1 Alarms 4", "Program/Help/M1/Alarms/Picture/4.png"},
    {"a picture of 90 x 68 pixels", "picture-size", Severity::Note, "M1 Alarms 6, 1280 px",
     "Program/Help/M1/Alarms/Picture/6.gif"},
    {"a video that is none", "video-unreadable", Severity::Error, "M1 Alarms 2", "Program/Help/M1/Alarms/Video/2.mpg"},
    {"a video of 1024 x 768", "video-size", Severity::Warning, "M1 Alarms 7, 800 px",
     "Program/Help/M1/Alarms/Video/7.mpg"},
    {"an AVI video", "video-format", Severity::Error, "M1 Alarms 3", "Program/Help/M1/Alarms/Video/3.avi"},
    {"a page refers to a missing picture", "page-reference", Severity::Error, "M1 Alarms 3, English",
     "Program/Help/M1/Alarms/English/3.htm"},
    {"a picture of an undefined alarm", "unused-file", Severity::Warning, "M1 Alarms 99",
     "Program/Help/M1/Alarms/Picture/99.jpg"},
    {"a language folder Languages.mdb does not name", "unknown-language-folder", Severity::Warning, "M1 Alarms",
     "Program/Help/M1/Alarms/Francais"},
    {"no exit key picture at 800", "key-picture", Severity::Error, "800 px", "Standard/F_Exit_800.gif"},
    {"key 9 configured without a picture", "machine-key-picture", Severity::Error, "installation",
     "Tavro/Tavro.ini, [Footer] F9"},
    {"a blank before =", "ini-syntax", Severity::Warning, "installation", "Tavro/Tavro.ini, line 5"},
    {"F8=1", "ini-value", Severity::Note, "installation", "Tavro/Tavro.ini, line 3"},
};

// One single finding has to match in kind, location, severity and subject together. A finding with
// an empty message does not count, so each row also proves that the user is told something.
bool has(const Report& report, const Expected& e)
{
    for (const Finding& f : report.findings())
        if (f.kind == QLatin1String(e.kind) && f.location == QLatin1String(e.location) && f.severity == e.severity &&
            subjectOf(f) == QLatin1String(e.subject) && !f.message.isEmpty())
            return true;
    return false;
}

// Replaces the whole file. The ASSERT leaves this helper only, not the calling test, which goes on
// with the failure recorded; it also requires the helper to return void.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(InstallationCheck, findsEachMistakeWithItsSeverityAndLocation)
{
    // EXPECT rather than ASSERT, so one run names all rows that have no finding.
    for (const Expected& e : expectedFindings)
        EXPECT_TRUE(has(mistakesReport(), e)) << e.mistake << ": no " << e.kind << " at " << e.location;
}

TEST(InstallationCheck, findsNothingBeyondTheMistakes)
{
    // Only kind and location form the key, as severity and subject are compared by has() in the
    // test above. The same kind at the same place may thus come back for another subject, such as
    // a second resolution.
    std::set<std::pair<QString, QString>> expected;
    for (const Expected& e : expectedFindings)
        expected.insert({QLatin1String(e.kind), QLatin1String(e.location)});
    for (const Finding& f : mistakesReport().findings())
        EXPECT_TRUE(expected.count({f.kind, f.location}))
            << "unexpected " << f.kind.toStdString() << " at " << f.location.toStdString() << ": "
            << f.message.toStdString();
}

TEST(InstallationCheck, findsMistakesOfWholeFiles)
{
    const QString ini = QStringLiteral("Tavro/Tavro.ini");
    // Each variant changes one file of its own copy and names the finding this must give. The INI
    // variants replace Tavro.ini completely, so the mistakes it held before are gone from that
    // copy.
    const struct {
        const char* mistake;
        std::function<void(const QDir&)> make;
        const char* kind;
        const char* location;
    } variants[] = {
        {"mixed line ends",
         [&](const QDir& d) {
             // Only the second line ends in a bare line feed; the other three end in carriage
             // return and line feed. One differing line is enough for the finding.
             write(d.filePath(ini), "[Machine1]\r\nF7=TRUE\n[Footer]\r\nF7=Tavro\\Machine_Cycle.gif\r\n");
         },
         "ini-line-ends", "Tavro/Tavro.ini"},
        {"5001 lines", [&](const QDir& d) { write(d.filePath(ini), QByteArray(";\r\n").repeated(5001)); },
         "ini-too-long", "Tavro/Tavro.ini"},
        {"UTF-16 without a byte-order mark",
         [&](const QDir& d) {
             // The text is written as its raw 16-bit units with nothing before them. size() counts
             // units, hence the factor 2: these 21 characters give 42 bytes.
             const QString text = QStringLiteral("[Machine1]\r\nF7=TRUE\r\n");
             write(d.filePath(ini), QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
         },
         "ini-encoding", "Tavro/Tavro.ini"},
        {"no language database",
         [](const QDir& d) { QFile::remove(d.filePath(QStringLiteral("Program/Tools/Languages.mdb"))); },
         "database-missing", "Program/Tools/Languages.mdb"},
    };
    for (const auto& v : variants) {
        // Made inside the loop, so each variant starts from the unchanged tree and its copy is
        // deleted before the next one.
        QTemporaryDir dir;
        tavro::testing::copyTree(mistakes, dir.path());
        v.make(QDir(dir.path()));
        const Report report = checked(dir.path());
        // The copy still holds the tree's other mistakes, so the finding is searched for among
        // them instead of comparing the whole report. Whole-file mistakes must be errors; a
        // warning of the right kind does not pass.
        const bool found = std::any_of(report.findings().begin(), report.findings().end(), [&](const Finding& f) {
            return f.kind == QLatin1String(v.kind) && f.location == QLatin1String(v.location) &&
                   f.severity == Severity::Error;
        });
        EXPECT_TRUE(found) << v.mistake << ": no " << v.kind;
    }
}

// FF FE is the mark of little-endian UTF-16, while utf16() gives the units in the machine's own
// order, so mark and text agree on a little-endian machine. The length 2 goes with the mark
// because it is bytes, not text.
QByteArray utf16WithMark(const QString& text)
{
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The check reads an INI file with the controls' own reader and judges the lines that reader
// gives: Unix line ends and Notepad's "Unicode" are read as the file shows them, so the check
// finds what is in the lines (here the F8 that is not TRUE) and nothing about the file's form.
TEST(InstallationCheck, readsIniFilesAsTheControlsDo)
{
    const QString ini = QStringLiteral("Tavro/Tavro.ini");
    const QString text = QStringLiteral("[Machine1]\nF7=TRUE\nF8=1\n[Footer]\nF7=Tavro\\Machine_Cycle.gif\n");
    // Both forms carry the same lines. The second works on a copy of the text, since replace()
    // changes the string it is called on.
    const struct {
        const char* form;
        QByteArray bytes;
    } forms[] = {
        {"Unix line ends", text.toUtf8()},
        {"UTF-16 with its byte-order mark", utf16WithMark(QString(text).replace(u'\n', QStringLiteral("\r\n")))},
    };
    for (const auto& f : forms) {
        QTemporaryDir dir;
        tavro::testing::copyTree(mistakes, dir.path());
        write(QDir(dir.path()).filePath(ini), f.bytes);
        const Report report = checked(dir.path());
        // Only findings located in the INI file are collected, as the rest of the copied tree
        // still gives its own. The set is then compared whole: a finding about line ends or
        // encoding would add an element and fail the test.
        std::set<QString> kinds;
        for (const Finding& finding : report.findings())
            if (finding.location.startsWith(ini))
                kinds.insert(finding.kind + u' ' + finding.location);
        EXPECT_EQ(kinds, std::set<QString>{QStringLiteral("ini-value Tavro/Tavro.ini, line 3")}) << f.form;
    }
}

TEST(InstallationCheck, exampleInstallationChecksClean)
{
    // Notes are not asserted: clean means no errors and no warnings. The program has to agree with
    // exit code 0, where the mistakes tree gives 1 in the next test.
    const Report report = checked(example);
    EXPECT_EQ(report.count(Severity::Error), 0) << report.toText().toStdString();
    EXPECT_EQ(report.count(Severity::Warning), 0) << report.toText().toStdString();
    EXPECT_EQ(tavroCheck({QStringLiteral("--check"), QStringLiteral("--root"), example}).exitCode, 0);
}

TEST(InstallationCheck, jsonReportIsValidStableAndCountsTheErrors)
{
    const QStringList arguments{QStringLiteral("--check"), QStringLiteral("--json"), QStringLiteral("--root"),
                                mistakes};
    // Two separate processes must print the same bytes, so an order of findings that varies
    // between runs, or a time in the report, would fail here.
    const ToolRun first = tavroCheck(arguments);
    const ToolRun second = tavroCheck(arguments);
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_EQ(first.out, second.out);
    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(first.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonArray findings = report[QStringLiteral("findings")].toArray();
    ASSERT_FALSE(findings.isEmpty());
    // The report's own total must equal the findings marked "error"; each comparison adds 1 or 0.
    int errors = 0;
    for (const QJsonValue& f : findings) {
        // toString() gives an empty string for a member that is absent or not a string, so this
        // catches those cases as well as empty text.
        for (const char* member : {"severity", "kind", "location", "message"})
            EXPECT_FALSE(f[QLatin1String(member)].toString().isEmpty()) << member;
        errors += f[QStringLiteral("severity")].toString() == QLatin1String("error");
    }
    EXPECT_EQ(report[QStringLiteral("errors")].toInt(), errors);
}

TEST(InstallationCheck, atlasOfTheExampleLinksEveryExpectedPicture)
{
    const ToolRun list =
        tavroCheck({QStringLiteral("--list-topics"), QStringLiteral("--json"), QStringLiteral("--root"), example});
    const QJsonArray topics = QJsonDocument::fromJson(list.out).array();
    // The expected files below are derived from this list, so a short or empty list would weaken
    // the comparison without being noticed. The fixed count prevents that.
    ASSERT_EQ(topics.size(), 5);

    QTemporaryDir out;
    const ToolRun atlas = tavroCheck({QStringLiteral("--atlas"), out.path(), QStringLiteral("--root"), example,
                                      QStringLiteral("--languages"), QStringLiteral("English,Arabic"),
                                      QStringLiteral("--resolutions"), QStringLiteral("1280,800")});
    EXPECT_EQ(atlas.exitCode, 0) << atlas.out.toStdString();
    QFile indexFile(QDir(out.path()).filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(indexFile.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(indexFile.readAll());

    // The expected files are worked out from the topic list, not from the atlas. A topic with both
    // video and picture gives 3 files per language and resolution, 12 for the two languages and
    // two resolutions asked for.
    std::set<QString> expected;
    for (const QJsonValue& t : topics) {
        const QString folder =
            QStringLiteral("%1_%2_%3")
                .arg(t[QStringLiteral("designation")].toString(), t[QStringLiteral("kind")].toString())
                .arg(t[QStringLiteral("number")].toInt());
        for (const QString& language : {QStringLiteral("English"), QStringLiteral("Arabic")})
            for (const QString& resolution : {QStringLiteral("1280"), QStringLiteral("800")}) {
                // A path starts like M1_Warnings_3/English_800_ and ends with what the picture
                // shows.
                const QString base = folder + u'/' + language + u'_' + resolution + u'_';
                // The page member lists languages, so the choice is made per language: a topic may
                // show its page in English and its text in Arabic.
                const bool page = t[QStringLiteral("page")].toArray().contains(language);
                expected.insert(base + (page ? QStringLiteral("page.png") : QStringLiteral("text.png")));
                // isNull() is true for a JSON null but not for an absent member, so the topic list
                // has to write null where there is no video or picture.
                if (!t[QStringLiteral("video")].isNull())
                    expected.insert(base + QStringLiteral("video.png"));
                if (!t[QStringLiteral("picture")].isNull())
                    expected.insert(base + QStringLiteral("picture.png"));
            }
    }
    // Paths are made relative to the output directory to match the expected form. Comparing the
    // sets finds missing files and surplus ones alike.
    std::set<QString> made;
    for (QDirIterator it(out.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        made.insert(QDir(out.path()).relativeFilePath(it.next()));
    EXPECT_EQ(made, expected);
    for (const QString& file : expected)
        EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"%1\">").arg(file))) << file.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("No findings.")));
}

// The screens go to a few panel processes in turn; one whose process dies is reported by its
// file, and a new process takes the screens after it.
TEST(InstallationCheck, aScreenWhosePanelDiesIsReportedAndTheOthersAreRendered)
{
    QTemporaryDir work;
    const QString panel = QDir(work.path()).filePath(QStringLiteral("dying-panel"));
    QFile script(panel);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script reads one request per line. A line containing aufloesung>=1024 ends it with
    // status 3; other lines are piped to a real panel started for that line, whose answer goes to
    // the script's output. arg() fills only %1, so the %s of printf stays.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "while IFS= read -r line; do\n"
                                "  case \"$line\" in *'aufloesung>=1024'*) exit 3;; esac\n"
                                "  printf '%s\\n' \"$line\" | '%1' --screens\n"
                                "done\n")
                     .arg(QStringLiteral(TAVRO_PANEL_BINARY))
                     .toUtf8());
    // Closing writes out the buffered text before the script is started; the execute permission
    // set next lets it be started by its path.
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

    InstallationSurvey survey(example);
    // read() wants a report to write to, but this test asserts nothing about it.
    Report ignored;
    survey.read(ignored);
    ScreenRendering rendering;
    rendering.output = QDir(work.path()).filePath(QStringLiteral("out"));
    rendering.panel = panel;
    // With a single job the three screens share one line of work, so the third can only succeed if
    // a new process replaced the dead one.
    rendering.jobs = 1;
    // This key gives the folder M1_Warnings_3 seen in the failure text below.
    const TopicKey warning{QStringLiteral("M1"), 2, 3};
    const RenderedScreens r =
        renderScreens(survey, {{warning, 1033, 1280}, {warning, 1033, 1024}, {warning, 1033, 800}}, rendering);

    // Results stand in the order of the requests, so index 1 is the 1024 screen. The size is
    // asserted first because the next lines index into the list.
    ASSERT_EQ(r.screens.size(), 3u);
    EXPECT_TRUE(r.screens[0].rendered);
    EXPECT_FALSE(r.screens[1].rendered);
    EXPECT_TRUE(r.screens[2].rendered);
    EXPECT_EQ(r.pictures, 2);
    ASSERT_EQ(r.failures.size(), 1);
    // The failure names the file that was not made, then the reason with the script's exit status
    // 3.
    EXPECT_TRUE(
        r.failures.first().startsWith(QStringLiteral("M1_Warnings_3/English_1024_text.png (the panel ended, exit 3)")))
        << r.failures.first().toStdString();
}
