// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Content from whoever wrote the installation: a record search that cannot be made, a
// language table that cannot be compared, views that expand without end, INI files written on
// other systems. The help never shows another topic's text, never hangs, and says once what
// went wrong.
#include "help_fixture.h"
#include "tests/support/test_helpers.h"

namespace tavro::testing {
namespace {

using tavro::testing::PrintTo;

QString onlyProcedure(const HelpFixture& f)
{
    const QStringList procedures = f.procedures();
    return procedures.size() == 1 ? procedures.front() : procedures.join(u',');
}

struct RecordSearchCase {
    const char* name;
    const char* extraSql;
    const char* failingOperation;  // a port operation whose first call fails, or null
};

class FailedRecordSearch : public ::testing::TestWithParam<RecordSearchCase> {};

// Alarm 12 is asked for; alarm 7, of this machine or another, must never stand in for it.
TEST_P(FailedRecordSearch, leavesTheTopicWithoutARecordAndReportsOnce)
{
    const RecordSearchCase c = GetParam();
    HelpFixture f;
    f.setFault(12);
    f.alarms = {
        Topic{7, QStringLiteral("M1"), 1033, QStringLiteral("Text of alarm 7"), QStringLiteral("CPU of alarm 7")},
        Topic{12, QStringLiteral("M9"), 1033, QStringLiteral("Alarm 12 of another machine"),
              QStringLiteral("CPU of another machine")}};
    f.extraSql = QString::fromUtf8(c.extraSql);
    if (c.failingOperation)
        f.log.failOn(QString::fromUtf8(c.failingOperation), 1);
    f.create();
    EXPECT_FALSE(f.state().Datensatz);
    EXPECT_EQ(f.line(1).text, QString());
    EXPECT_EQ(f.group("CPU", 1).textOff, QString());
    EXPECT_EQ(onlyProcedure(f), QStringLiteral("UserControl_Initialize"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRecordSearch,
    ::testing::Values(
        // The criterion names a column the table lacks.
        RecordSearchCase{"noAlarmNoColumn", "ALTER TABLE AlarmDefinition RENAME COLUMN AlarmNo TO Number;", nullptr},
        RecordSearchCase{"failingFindFirst", "", "rs.findFirst"},
        // The designation "M1" is no number for a numeric column: the query cannot be opened, and
        // the definition table, still open, holds alarm 12 of machine 500.
        RecordSearchCase{
            "queryCannotBeOpened",
            "DROP TABLE AlarmDefinition;"
            "CREATE TABLE AlarmDefinition (AlarmID INTEGER, AlarmNo INTEGER, MachineType INTEGER, CPU TEXT,"
            " Sensor TEXT, Device TEXT, Result TEXT, Rejects TEXT, Cam TEXT);"
            "INSERT INTO AlarmDefinition VALUES (1, 7, 500, 'CPU of alarm 7', '', '', '', '', ''),"
            " (2, 12, 500, 'CPU of machine 500', '', '', '', '', '');",
            nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase {
    const char* rows;
    const char* expected;  // SprachName
    int reports;
};

class LanguageSearch : public ::testing::TestWithParam<LanguageCase> {};

// The panel's language is 1033. A row whose language cannot be compared is no match: an
// English panel never gets the Arabic folder.
TEST_P(LanguageSearch, takesNoLanguageOnAFailedComparison)
{
    const LanguageCase c = GetParam();
    HelpFixture f;
    f.languages = QString::fromUtf8(c.rows);
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Arabic/7.htm"), "<p>Arabic</p>");
    f.create();
    EXPECT_EQ(f.state().SprachName, QString::fromUtf8(c.expected));
    EXPECT_FALSE(f.state().HTMLVorhanden);
    EXPECT_EQ(f.tm.env.reports.size(), static_cast<size_t>(c.reports));
    for (const auto& r : f.tm.env.reports)
        EXPECT_EQ(r.procedure, QStringLiteral("UserControl_Initialize"));
}

INSTANTIATE_TEST_SUITE_P(Rows, LanguageSearch,
                         ::testing::Values(LanguageCase{"('de', 'Deutsch'), ('en', 'English'), ('ar', 'Arabic')", "",
                                                        1},
                                           LanguageCase{"(1033, 'English'), ('ar', 'Arabic')", "English", 1},
                                           LanguageCase{"(1033, 'English'), (NULL, 'Arabic')", "English", 1},
                                           LanguageCase{"(1025, 'Arabic'), (1033, 'English')", "English", 0}),
                         [](const auto& info) { return caseName(QString::fromUtf8(info.param.rows)); });

// A thousand rows; three of them joined make a billion.
const char* const thousandRows =
    "CREATE TABLE k (i INTEGER);"
    "INSERT INTO k WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) SELECT i FROM n;";

struct HugeViewCase {
    const char* name;
    const char* languagesSql;  // on the language database
    const char* helpTextSql;  // on the help-text database
    const char* file;  // the database the report names
    const char* firstLine;  // what the text view shows
};

class HugeView : public ::testing::TestWithParam<HugeViewCase> {};

TEST_P(HugeView, endsWithinItsBudgetAndIsReportedNamingTheFile)
{
    const HugeViewCase c = GetParam();
    HelpFixture f;
    f.alarms = {Topic{7, QStringLiteral("M1"), 1033, QStringLiteral("Check the oil level.")},
                Topic{8, QStringLiteral("M1"), 1033, QStringLiteral("Text of alarm 8")}};
    if (c.languagesSql)
        f.languagesExtraSql = QLatin1String(thousandRows) + QString::fromUtf8(c.languagesSql);
    if (c.helpTextSql)
        f.extraSql = QLatin1String(thousandRows) + QString::fromUtf8(c.helpTextSql);
    f.create();
    ASSERT_EQ(f.tm.env.reports.size(), 1u) << f.procedures().join(u',').toStdString();
    EXPECT_EQ(f.tm.env.reports.front().procedure, QStringLiteral("UserControl_Initialize"));
    EXPECT_TRUE(f.tm.env.reports.front().description.contains(f.file(QString::fromUtf8(c.file))))
        << f.tm.env.reports.front().description.toStdString();
    EXPECT_EQ(f.line(1).text, QString::fromUtf8(c.firstLine));
}

INSTANTIATE_TEST_SUITE_P(
    Views, HugeView,
    ::testing::Values(
        // The language walk never reaches the end of its rows.
        HugeViewCase{"languageWalk",
                     "DROP TABLE LookupLanguages;"
                     "CREATE VIEW LookupLanguages AS SELECT 1033 AS Language, 'English' AS Name FROM k a, k b, k c;",
                     nullptr, "program/Tools/Languages.mdb", "Check the oil level."},
        // The join scans a billion text rows for one that belongs to a definition.
        HugeViewCase{
            "topicQuery", nullptr,
            "DROP TABLE AlarmText;"
            "CREATE VIEW AlarmText AS SELECT 99 AS Alarm_ID, 1033 AS Language, 'x' AS function FROM k a, k b, k c;",
            "program/HelpText.mdb", ""},
        // The query's first row comes at once, but the search for alarm 7 scans a billion rows
        // of alarm 8; alarm 8's text must not stand in for it.
        HugeViewCase{"recordSearch", nullptr,
                     "DROP TABLE AlarmDefinition;"
                     "CREATE VIEW AlarmDefinition AS SELECT 2 AS AlarmID, 8 + a.i + b.i + c.i - a.i - b.i - c.i AS "
                     "AlarmNo, 'M1' AS MachineType, '' AS CPU,"
                     " '' AS Sensor, '' AS Device, '' AS Result, '' AS Rejects, '' AS Cam FROM k a, k b, k c;",
                     "program/HelpText.mdb", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct IniEncodingCase {
    const char* name;
    QByteArray bytes;
};

class IniEncodings : public ::testing::TestWithParam<IniEncodingCase> {};

// The library's INI file as a Windows editor, a Unix editor or Notepad's "Unicode" writes it:
// every key is configured and its picture named, the umlaut included.
TEST_P(IniEncodings, areReadAsTheirAuthorsMeant)
{
    HelpFixture f;
    f.libraryIni = GetParam().bytes;
    f.createAndShow();
    EXPECT_TRUE(f.state().Tasten[7].Aktiv);
    EXPECT_TRUE(f.state().Tasten[9].Aktiv);
    EXPECT_EQ(f.state().Tasten[9].Bild, QStringLiteral("Tavro\\Tür.gif"));
    EXPECT_FALSE(f.state().Tasten[10].Aktiv);
    EXPECT_TRUE(f.tm.env.messages.filter(QStringLiteral("not found")).isEmpty())
        << f.tm.env.messages.join(u'\n').toStdString();
}

QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8), low = static_cast<char>(c.unicode() & 0xFF);
        out += bigEndian ? QByteArray{&high, 1} + low : QByteArray{&low, 1} + high;
    }
    return out;
}

const QString iniText = QStringLiteral("[Machine1]\nF7=TRUE\nF9=TRUE\n[Footer]\nF7=Tavro\\F7.gif\nF9=Tavro\\Tür.gif\n");

INSTANTIATE_TEST_SUITE_P(
    Files, IniEncodings,
    ::testing::Values(
        IniEncodingCase{"windows1252CrLf", QString(iniText).replace(u'\n', QStringLiteral("\r\n")).toLatin1()},
        IniEncodingCase{"utf8Lf", iniText.toUtf8()},
        IniEncodingCase{"utf16LittleEndianCrLf", utf16(QString(iniText).replace(u'\n', QStringLiteral("\r\n")), false)},
        IniEncodingCase{"utf16BigEndianLf", utf16(iniText, true)}),
    [](const auto& info) { return std::string(info.param.name); });

// A video the player cannot open: the video key stays disabled, and the player's report
// reaches the error sink.
TEST(VideoThatCannotBeOpened, isReportedAndItsKeyStaysDisabled)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), "not a video");
    f.createAndShow();
    ASSERT_TRUE(f.kit.video->error);
    f.kit.video->error(321, QStringLiteral("cannot play the video 7.mpg: no decoder"), QStringLiteral("ActiveMovie"));
    ASSERT_EQ(f.tm.env.reports.size(), 1u);
    EXPECT_EQ(f.tm.env.reports.front().procedure, QStringLiteral("ActiveMovie_Error"));
    EXPECT_EQ(f.tm.env.reports.front().number, 321);
    EXPECT_EQ(f.tm.env.reports.front().description, QStringLiteral("cannot play the video 7.mpg: no decoder"));
    EXPECT_FALSE(f.state().VideoGeladen);
    EXPECT_FALSE(f.footer().keys[1].enabled);
}

}  // namespace
}  // namespace tavro::testing
