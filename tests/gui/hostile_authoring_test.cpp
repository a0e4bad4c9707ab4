// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-check against hostile translation files, installations, headings and videos, as a
// hostile author or a damaged delivery brings them: nothing crashes, every text from outside
// reaches the output escaped, what the panel cannot show is refused naming it, and nothing is
// written where it was refused.
#include "installation_copy.h"
#include "platform/db/file_database_engine.h"
#include "platform/hmi/project_texts.h"
#include "tavro_check_run.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <functional>

using namespace tavro;
using tavro::testing::InstallationCopy;
using tavro::testing::runSql;
using tavro::testing::runTool;
using tavro::testing::tavroCheck;
using tavro::testing::ToolRun;

namespace {

using tavro::testing::PrintTo;

// The tests damage a private copy of the example installation and, except for the last one, run
// tavro-check on it and judge its exit code, its output and, for imports, the project file's
// bytes. Three tables of cases drive the three parameterised suites: a translation file to import,
// a change made to the installation, and a heading or video replaced in it. The two plain tests
// read the result back through ProjectTextFile instead. The tables are built at start-up from the
// strings above them, in the order of definition, so a string must stay above the table that uses
// it.
const QString fakeSummary = QStringLiteral("0 errors, 0 warnings, 0 notes");
// 25 visible characters and 30000 of no width make 30025, the count that the check of the same
// heading has to name further down.
const QString zeroWidthHeading = QStringLiteral("Alarm 7: Oil pressure low") + QString(30000, QChar(0x200B));
const QString arabicHeading = QString(5000, QChar(0x0628));

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the output holds a character that steers a terminal or starts a line of its own
// (other than the line ends of the output's own lines), or a line that is only the text given.
void expectPrintable(const ToolRun& run, const QString& fakeLine)
{
    // Both channels are judged, since a finding or a refusal may be written to either.
    for (const QByteArray* channel : {&run.out, &run.err}) {
        const QString text = QString::fromUtf8(*channel);
        for (const QChar c : text) {
            if (c != u'\n') {
                // A carriage return, a tab and an escape are control characters; U+200B and the
                // marks that turn the writing direction are format characters. A raw line feed
                // passes here because the output's own lines end with it, which is why the cases
                // also ask for the visible escape in their `says` text.
                EXPECT_FALSE(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                             c.category() == QChar::Separator_Line)
                    << "raw U+" << std::hex << static_cast<int>(c.unicode()) << " in " << text.toStdString();
            }
        }
        // The whole line has to match, so a genuine summary with the same words fails as well: a
        // case that passes a fake summary must give the tool something to count. An empty text
        // turns this test off.
        if (!fakeLine.isEmpty()) {
            EXPECT_FALSE(text.split(u'\n').contains(fakeLine)) << text.toStdString();
        }
    }
}

QString tsFile(const QString& context, const QString& id, const QString& comment, const QString& translation)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
                          "language=\"de\" sourcelanguage=\"en\">\n<context>\n<name>%1</name>\n<message id=\"%2\">\n"
                          "<source>Alarm 7: Oil pressure low</source>\n<comment>%3</comment>\n<translation>%4"
                          "</translation>\n</message>\n</context>\n</TS>\n")
        .arg(context, id, comment, translation);
}

// The id names the heading by language 1031, German, and by the topic's parts; the project file
// keeps the same text under the key Alarms.M1.7.
QString headingFile(const QString& translation)
{
    return tsFile(QStringLiteral("M1 Alarms 7"), QStringLiteral("heading/1031/Alarms/M1/7"), QStringLiteral("heading"),
                  translation);
}

// A line break and an escape sequence in a TS file's text: they are written as <byte/>.
const QString fakeLineInTs =
    QStringLiteral("x<byte value=\"xa\"/>0 errors, 0 warnings, 0 notes<byte value=\"x1b\"/>[2J<byte value=\"xd\"/>");

// A gettext file as a translation agency sends it back: a comment (msgctxt) with a line break
// and an escape sequence.
const QString poWithAFakeSummary = QStringLiteral(
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"X-Language: de\\n\"\n"
    "\"X-Source-Language: en\\n\"\n\n#. ts-id nothing\nmsgctxt \"x\\n0 errors, 0 warnings, 0 notes\x1b[2J\"\n"
    "msgid \"Alarm 7: Oil pressure low\"\nmsgstr \"x\"\n");

struct TranslationCase {
    const char* name;
    QString file;
    // "ts": imported as it is; "xlf": a TS file that lconvert takes to XLIFF and back first;
    // "po": a gettext file that lconvert makes a TS file of.
    const char* format;
    const char* says;  // a text of the output, escaped where the file's text stands
};

// Each `says` text is the output's form: a C++ "\\n" here stands for a backslash and an n on the
// screen, not for a line end. The message id uses &#13; and &#10; because an XML reader turns a
// literal line break in an attribute into a space. The 60000 nested elements would exhaust the
// stack of a reader that recurses without a limit.
const TranslationCase translationCases[] = {
    {"pluralFormsNestedSixtyThousandDeep",
     headingFile(QStringLiteral("<numerusform>").repeated(60000) + QStringLiteral("x") +
                 QStringLiteral("</numerusform>").repeated(60000)),
     "ts", "nested more than 4 deep at line 9"},
    {"contextNameWithAFakeSummaryAndAClearScreen",
     tsFile(fakeLineInTs, QStringLiteral("nothing"), QStringLiteral("heading"), QStringLiteral("x")), "ts",
     "x\\n0 errors, 0 warnings, 0 notes\\x1b[2J\\r"},
    {"messageIdWithLineEnds",
     tsFile(QStringLiteral("M1 Alarms 7"), QStringLiteral("heading&#13;no changes&#10;0 errors, 0 warnings, 0 notes"),
            QStringLiteral("heading"), QStringLiteral("x")),
     "ts", "heading\\rno changes\\n0 errors"},
    {"commentWithAFakeSummary",
     tsFile(QStringLiteral("M1 Alarms 7"), QStringLiteral("nothing"), fakeLineInTs, QStringLiteral("x")), "ts",
     "\\x1b[2J"},
    {"headingOfThirtyThousandZeroWidthSpaces", headingFile(zeroWidthHeading), "ts", "characters that show no width"},
    {"arabicHeadingOfFiveThousandLetters", headingFile(arabicHeading), "ts", "refused: M1 Alarms 7"},
    {"zeroWidthHeadingThroughXliff", headingFile(zeroWidthHeading), "xlf", "characters that show no width"},
    {"commentWithAFakeSummaryFromGettext", poWithAFakeSummary, "po", "x\\n0 errors, 0 warnings, 0 notes\\x1b[2J"},
};

class HostileTranslationFile : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(HostileTranslationFile, isRefusedNamingItWithEveryTextEscapedAndNothingWritten)
{
    const TranslationCase& c = GetParam();
    InstallationCopy copy;
    const QString format = QLatin1String(c.format);
    // lconvert chooses the format by the file's ending, so a gettext case has to be named .po; the
    // other two start as .ts.
    const QString given = copy.dir.filePath(QStringLiteral("hostile.") + (format == QLatin1String("po") ? format : QStringLiteral("ts")));
    ASSERT_TRUE(copy.write(QFileInfo(given).fileName(), c.file.toUtf8()));
    const QString lconvert = QStringLiteral(TAVRO_LCONVERT);
    const auto convert = [&](const QString& from, const QString& to) {
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a lambda that
        // returns the path cannot do.
        EXPECT_EQ(runTool(lconvert, {QStringLiteral("-i"), from, QStringLiteral("-o"), to}).exitCode, 0);
        return to;
    };
    // The import is always given a .ts file. An "xlf" case passes through hostile.ts.xlf to
    // hostile.ts.xlf.ts, so that the hostile text has to survive both conversions to be refused.
    const QString file = format == QLatin1String("ts")    ? given
                         : format == QLatin1String("po") ? convert(given, given + QStringLiteral(".ts"))
                                                         : convert(convert(given, given + QStringLiteral(".xlf")),
                                                                   given + QStringLiteral(".xlf.ts"));
    // Read after the conversions and right before the import, so that a difference later can only
    // come from the import.
    const QByteArray before = bytesOf(copy.path(QStringLiteral("Program/Kestrano.vws")));
    const ToolRun run =
        tavroCheck({QStringLiteral("--root"), copy.dir.path(), QStringLiteral("--import-translations"), file});
    EXPECT_EQ(run.exitCode, 1) << run.all().toStdString();
    EXPECT_TRUE(run.all().contains(QLatin1String(c.says))) << run.all().toStdString();
    expectPrintable(run, fakeSummary);
    EXPECT_EQ(bytesOf(copy.path(QStringLiteral("Program/Kestrano.vws"))), before);
}

// The last argument makes the case's name part of the test's name, so names must be unique within
// a table and hold only letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Files, HostileTranslationFile, ::testing::ValuesIn(translationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The project file gets two names for one file, as a hard link gives it. Writing into it in place
// would change the content under the outside name too, so this passes only when the import puts a
// new file under the inside name. The parameterised suite is registered as
// Files/HostileTranslationFile, so the shared name does not clash.
TEST(HostileTranslationFile, aProjectFileWithAnotherNameOutsideKeepsItsContentThere)
{
    InstallationCopy copy;
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("Kestrano.vws"));
    const QString inside = copy.path(QStringLiteral("Program/Kestrano.vws"));
    ASSERT_TRUE(QFile::copy(inside, elsewhere));
    // link() fails when the new name exists, so the original has to go first. Both directories
    // must also lie on one file system.
    ASSERT_TRUE(QFile::remove(inside));
    ASSERT_EQ(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(inside).constData()), 0);
    const QByteArray before = bytesOf(elsewhere);
    ASSERT_TRUE(copy.write(QStringLiteral("heading.ts"), headingFile(QStringLiteral("Alarm 7: Öldruck")).toUtf8()));
    const ToolRun run = tavroCheck({QStringLiteral("--root"), copy.dir.path(), QStringLiteral("--import-translations"),
                                    copy.dir.filePath(QStringLiteral("heading.ts"))});
    EXPECT_EQ(run.exitCode, 0) << run.all().toStdString();
    EXPECT_EQ(bytesOf(elsewhere), before);
    // Proves that the import did write: without it, an import that did nothing would leave the
    // outside file unchanged as well.
    db::FileDatabaseEngine engine;
    const hmi::ProjectTextFile texts(engine, inside);
    EXPECT_EQ(texts.text(1031, QStringLiteral("Alarms.M1.7")), QStringLiteral("Alarm 7: Öldruck"));
}

// An installation made hostile by a change of the example's copy.
struct InstallationCase {
    const char* name;
    std::function<void(const InstallationCopy&)> change;
    QStringList arguments;  // after --root COPY, or after --compare EXAMPLE COPY when it starts with --compare
    int exitCode;
    const char* says;
    const char* fakeLine;
};

// A Linux file name may hold any byte except the slash and NUL, so this is a valid folder name,
// line feed and escape included.
const QString fakeName = QStringLiteral("x\n") + fakeSummary + QStringLiteral("\x1b[2J");

// The name lands between single quotes in the SQL, and callers use that: "Deutsch' || char(10) ||
// 'no changes" closes the literal, joins a line feed and opens the next, so the stored name has
// two lines. A name with a single stray apostrophe would break the statement.
void renameGerman(const InstallationCopy& copy, const QString& name)
{
    runSql(copy.path(QStringLiteral("Program/Tools/Languages.mdb")),
           QStringLiteral("UPDATE LookupLanguages SET Name = '%1' WHERE Language = 1031").arg(name));
}

// In the JSON case the output shows two backslashes before x1b, since JSON escapes the backslash
// of the tool's own escape. The link "../.." is resolved from Program/Help/M1 and so leads to
// Program, which contains the link again: a walk that follows it goes round in a circle, and one
// that follows the other link would read the whole file system.
const InstallationCase installationCases[] = {
    {"folderNameWithAFakeSummaryAndAClearScreen",
     [](const InstallationCopy& copy) { copy.write(QStringLiteral("Program/Help/") + fakeName + "/note.txt", "x"); },
     {QStringLiteral("--check")}, 0, "x\\n0 errors, 0 warnings, 0 notes\\x1b[2J", "0 errors, 0 warnings, 0 notes"},
    {"languageNameWithAFakeSummary",
     [](const InstallationCopy& copy) { renameGerman(copy, QStringLiteral("Deutsch' || char(10) || '") + fakeSummary); },
     {QStringLiteral("--check")}, 1, "Deutsch\\n0 errors", "0 errors, 0 warnings, 0 notes"},
    {"languageNameWithAClearScreenInJson",
     [](const InstallationCopy& copy) { renameGerman(copy, QStringLiteral("Deutsch' || char(27) || '[2J")); },
     {QStringLiteral("--check"), QStringLiteral("--json")}, 1, "Deutsch\\\\x1b[2J", ""},
    {"languageNameWithAFakeNoChanges",
     [](const InstallationCopy& copy) {
         renameGerman(copy, QStringLiteral("Deutsch' || char(10) || 'no changes' || char(27) || '[2J"));
     },
     {QStringLiteral("--compare")}, 3, "Deutsch\\nno changes\\x1b[2J", "no changes"},
    {"linkToTheRootAndALinkBackUp",
     [](const InstallationCopy& copy) {
         QFile::link(QStringLiteral("/"), copy.path(QStringLiteral("Program/Help/M3")));
         QFile::link(QStringLiteral("../.."), copy.path(QStringLiteral("Program/Help/M1/up")));
     },
     {QStringLiteral("--compare")}, 1, "NEW: Program/Help/M3 is a link out of the installation (to /)", "no changes"},
};

class HostileInstallation : public ::testing::TestWithParam<InstallationCase> {};

TEST_P(HostileInstallation, isReportedWithEveryNameEscaped)
{
    const InstallationCase& c = GetParam();
    InstallationCopy copy;
    c.change(copy);
    // Every case needs at least one argument, since first() must not be called on an empty list.
    const ToolRun run = tavroCheck(c.arguments.first() == QLatin1String("--compare")
                                       ? QStringList{QStringLiteral("--compare"), QStringLiteral(TAVRO_EXAMPLE),
                                                     copy.dir.path()}
                                       : QStringList{QStringLiteral("--root"), copy.dir.path()} + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.all().toStdString();
    EXPECT_TRUE(run.all().contains(QLatin1String(c.says))) << run.all().toStdString();
    expectPrintable(run, QLatin1String(c.fakeLine));
    if (c.arguments.contains(QStringLiteral("--json"))) {
        // The JSON's own strings, once decoded, hold nothing that steers a terminal either.
        const QJsonArray findings = QJsonDocument::fromJson(run.out).object().value(QStringLiteral("findings")).toArray();
        // Output that does not parse gives an empty array, and the loop below would then pass
        // without having looked at anything.
        ASSERT_FALSE(findings.isEmpty());
        for (const QJsonValue& f : findings)
            for (const QJsonValue& v : f.toObject())
                EXPECT_FALSE(v.toString().contains(QChar(0x1b))) << v.toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Installations, HostileInstallation, ::testing::ValuesIn(installationCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A topic's heading or video made hostile in the example's copy; the check names it.
struct MediaCase {
    const char* name;
    std::function<void(const InstallationCopy&, const QString& outside)> change;
    const char* kind;
    const char* location;
    const char* says;
};

// Unlike the language's name, the text is an SQL expression put in without quotes, so a caller
// brings its own, as in 'Alarm 7'. It must not contain %1, %2 or the like, because the second
// arg() would replace them.
void setHeading(const InstallationCopy& copy, int language, const QString& sqlText)
{
    runSql(copy.path(QStringLiteral("Program/Kestrano.vws")),
           QStringLiteral("UPDATE Texts SET Text = %1 WHERE TextKey = 'Alarms.M1.7' AND Language = %2")
               .arg(sqlText)
               .arg(language));
}

// replace(hex(zeroblob(n)), '00', c) repeats c n times: 30000 zero bytes give 60000 digits, which
// are 30000 pairs, each replaced by one character. This keeps the statement short even for twenty
// million letters. 8203 is U+200B and 1576 is U+0628.
const MediaCase mediaCases[] = {
    {"videoLinkedOutOfTheInstallation",
     [](const InstallationCopy& copy, const QString& outside) {
         const QString video = copy.path(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"));
         // The video has to move away before the link can take its name. Its content is unchanged,
         // so what the check objects to is where the file lies.
         QFile::rename(video, outside);
         QFile::link(outside, video);
     },
     "video-unreadable", "Program/Help/M1/Alarms/Video/7.mpg", "the file leads outside"},
    {"englishHeadingWithThirtyThousandZeroWidthSpaces",
     [](const InstallationCopy& copy, const QString&) {
         setHeading(copy, 1033,
                    QStringLiteral("'Alarm 7: Oil pressure low' || replace(hex(zeroblob(30000)), '00', char(8203))"));
     },
     "heading-too-long", "Program/Kestrano.vws", "The heading has 30025 characters"},
    {"arabicHeadingOfFiveThousandLetters",
     [](const InstallationCopy& copy, const QString&) {
         setHeading(copy, 1025, QStringLiteral("replace(hex(zeroblob(5000)), '00', char(1576))"));
     },
     "heading-too-long", "Program/Kestrano.vws", "The heading has 5000 characters"},
    {"headingOfTwentyMegabytes",
     [](const InstallationCopy& copy, const QString&) {
         setHeading(copy, 1031, QStringLiteral("replace(hex(zeroblob(20000000)), '00', 'a')"));
     },
     "heading-too-long", "Program/Kestrano.vws", "The heading has 20000000 characters"},
};

class HostileMedia : public ::testing::TestWithParam<MediaCase> {};

TEST_P(HostileMedia, isAnErrorOfTheCheckNamingItsFile)
{
    const MediaCase& c = GetParam();
    InstallationCopy copy;
    QTemporaryDir outside;
    c.change(copy, outside.filePath(QStringLiteral("outside.mpg")));
    const ToolRun run = tavroCheck({QStringLiteral("--root"), copy.dir.path(), QStringLiteral("--check")});
    EXPECT_EQ(run.exitCode, 1) << run.all().toStdString();
    // The kind and the file have to stand together in one finding; for a heading the file is the
    // project file that stores it.
    const QString expected = QStringLiteral("[%1] %2").arg(QLatin1String(c.kind), QLatin1String(c.location));
    EXPECT_TRUE(run.all().contains(expected)) << run.all().toStdString();
    EXPECT_TRUE(run.all().contains(QLatin1String(c.says))) << run.all().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, HostileMedia, ::testing::ValuesIn(mediaCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text is cut to longestProjectText characters while length() still gives the full 20000000,
// so a caller can tell that a heading was cut. The English heading shows that the other language's
// text is still read whole.
TEST(HostileMedia, theProjectTextsOfTheHostReadNoMoreOfAHeadingThanAPanelLineHolds)
{
    InstallationCopy copy;
    setHeading(copy, 1031, QStringLiteral("replace(hex(zeroblob(20000000)), '00', 'a')"));
    db::FileDatabaseEngine engine;
    const hmi::ProjectTextFile texts(engine, copy.path(QStringLiteral("Program/Kestrano.vws")));
    EXPECT_EQ(texts.text(1031, QStringLiteral("Alarms.M1.7")), QString(hmi::longestProjectText, u'a'));
    EXPECT_EQ(texts.length(1031, QStringLiteral("Alarms.M1.7")), 20000000);
    EXPECT_EQ(texts.text(1033, QStringLiteral("Alarms.M1.7")), QStringLiteral("Alarm 7: Oil pressure low"));
}

}  // namespace
