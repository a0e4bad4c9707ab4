// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The text view: splitting and wrapping the help text, the window of twenty lines, frames and
// the detail groups.
#include "help_fixture.h"
#include "tests/support/test_helpers.h"

namespace tavro::testing {
namespace {

using tavro::testing::PrintTo;

// At 1280 pixels the fake font advances 18 twips per character, so 1050 characters fill the
// 18900 twips of a line.
struct SplitCase {
    // Becomes the test's name suffix through the generator at the end of the instantiation, so it
    // has to be unique and consist of letters, digits or underscores.
    const char* name;
    QString text;
    // Expected number of stored lines, counted after wrapping and after the cap of 100.
    int count;
    // May be shorter than count; just the lines given here are compared.
    QStringList firstLines;
};

// Carries no state of its own: each case builds a fresh HelpFixture inside the test body.
class TextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextSplit, linesAreSplitAndWrapped)
{
    const SplitCase& c = GetParam();
    HelpFixture f;
    // The text goes into the alarm before create(), because the lines are already split when
    // create() returns.
    f.alarms[0].function = c.text;
    f.create();
    EXPECT_EQ(f.state().ZeilenAnzahl, c.count);
    // Zeilen counts from 0 while the line controls in the other tests count from 1, hence the i +
    // 1 in the message.
    for (int i = 0; i < c.firstLines.size(); ++i)
        EXPECT_EQ(f.state().Zeilen[static_cast<size_t>(i)], c.firstLines[i]) << "line " << i + 1;
    EXPECT_TRUE(f.tm.env.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextSplit,
    ::testing::Values(SplitCase{"empty", QString(), 1, {QString()}},
                      SplitCase{"crlfAndLf", QStringLiteral("one\r\ntwo\nthree"), 3, {"one", "two", "three"}},
                      SplitCase{"trailingCrLf", QStringLiteral("one\r\n"), 2, {"one", ""}},
                      SplitCase{"lfAfterTheLastCrLf", QStringLiteral("a\r\nb\nc\nd"), 4, {"a", "b", "c", "d"}},
                      SplitCase{"loneCrIsText", QStringLiteral("a\rb"), 1, {"a\rb"}},
                      SplitCase{"hundredFifty", numberedLines(150), 100, {"l1", "l2"}},
                      SplitCase{"blankAt31",
                                QString(30, u'a') + u' ' + QString(1069, u'b'),
                                3,
                                {QString(30, u'a'), QString(1050, u'b'), QString(19, u'b')}},
                      SplitCase{"wordWithoutBlanks",
                                QString(2500, u'x') + QStringLiteral("\r\nend"),
                                4,
                                {QString(1050, u'x'), QString(1050, u'x'), QString(400, u'x'), "end"}},
                      SplitCase{"wideLetters", QString(526, u'W'), 2, {QString(525, u'W'), "W"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextView, hundredFiftyLinesShowOnlyTheFirstHundred)
{
    HelpFixture f;
    f.alarms[0].function = numberedLines(150);
    f.create();
    // Index 99 is the last one filled; l101 to l150 are dropped.
    EXPECT_EQ(f.state().Zeilen[99], QStringLiteral("l100"));
    // The largest start that still fills the window: 80 + 20 = 100, so control 20 shows the last
    // kept line.
    f.state().ErsteZeile = 80;
    // TextAnzeigen fills the twenty controls from the state, so it has to follow the change of
    // ErsteZeile.
    f.help().TextAnzeigen();
    EXPECT_EQ(f.line(20).text, QStringLiteral("l100"));
}

TEST(TextView, emptyTextShowsEmptyLinesAndNoScrollKeys)
{
    HelpFixture f;
    f.alarms[0].function = QString();
    f.create();
    // QString compares a null and an empty text as equal, so this accepts either in the controls.
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(f.line(i).text, QString()) << i;
    // A single empty line leaves nothing to scroll to, so both scroll keys are off.
    EXPECT_FALSE(f.footer().keys[5].enabled);
    EXPECT_FALSE(f.footer().keys[6].enabled);
}

TEST(TextView, windowStartsAfterErsteZeile)
{
    HelpFixture f;
    f.alarms[0].function = numberedLines(30);
    f.create();
    // ErsteZeile is the number of lines skipped, not the number of the first one shown: with 19,
    // control 1 shows l20.
    f.state().ErsteZeile = 19;
    f.help().TextAnzeigen();
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(f.line(i).text, QStringLiteral("l%1").arg(i + 19));
    for (int i = 12; i <= 20; ++i)
        EXPECT_EQ(f.line(i).text, QString());
    // Both scroll keys are enabled here although the window already reaches past l30.
    EXPECT_TRUE(f.footer().keys[5].enabled);
    EXPECT_TRUE(f.footer().keys[6].enabled);
}

TEST(TextView, textViewIsShownAndFramed)
{
    HelpFixture f;
    f.create();
    EXPECT_TRUE(f.line(1).visibleValue());
    // Index 4 is the last detail line of a group; index 0 is its caption.
    EXPECT_TRUE(f.group("Kurve", 4).visibleValue());
    // Seven frames of six operations, drawn persistently.
    EXPECT_EQ(f.log.matching(QStringLiteral("Help.box")).size() + f.log.matching(QStringLiteral("Help.line")).size(),
              42);
    // One pair is logged for all seven frames together, not one pair for each frame.
    const QStringList redraw = f.log.matching(QStringLiteral("Help.autoRedraw"));
    EXPECT_EQ(redraw, (QStringList{"Help.autoRedraw=true", "Help.autoRedraw=false"}));
    // The text frame: one pixel left of the right edge, two above line 1, one below line 20.
    EXPECT_EQ(f.log.matching(QStringLiteral("Help.box")).first(), QStringLiteral("Help.box(0,2250,19185,2265,ffffff)"));
    // The caption frames are written with the caption texts of the current language.
    EXPECT_EQ(f.group("CPU", 0).text, QStringLiteral("<Tavro.10>"));
    EXPECT_EQ(f.group("Kurve", 0).text, QStringLiteral("<Tavro.15>"));
}

TEST(TextView, framesAt800PixelsReachX11985)
{
    HelpFixture f;
    // The resolution has to be set before create(), which draws the frames.
    f.setResolution(800);
    f.create();
    // The text frame is drawn before the group frames, so the first box belongs to it.
    const QString first = f.log.matching(QStringLiteral("Help.box")).first();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Help.box(0,"))) << first.toStdString();
    // 800 pixels of 15 twips are 12000, less one pixel gives 11985. The commas on both sides keep
    // the number from matching inside a longer one.
    EXPECT_TRUE(first.contains(QStringLiteral(",11985,"))) << first.toStdString();
    // The text frame's right edge and the frame of the rightmost group end on the same column.
    EXPECT_EQ(f.log.matching(QStringLiteral("Help.line(11985,")).size(), 2);
}

TEST(TextView, hidingAMaterialChangeErasesFramesButKeepsVisibility)
{
    HelpFixture f;
    f.setFault(20001);
    f.create();
    // Drops the 42 operations drawn by create(), so that the counts below cover the hiding alone.
    f.log.clear();
    f.help().TexteDarstellen(false);
    // No entry for a text line or a CPU control means that their visibility was not touched.
    EXPECT_TRUE(f.log.matching(QStringLiteral("TextAusgabe(")).isEmpty());
    EXPECT_TRUE(f.log.matching(QStringLiteral("CPU(")).isEmpty());
    const QStringList boxes = f.log.matching(QStringLiteral("Help.box"));
    // Each of the seven frames consists of two boxes and four lines, hence 14 boxes. Erasing draws
    // the same shapes again with a single colour for the light and the dark edges.
    EXPECT_EQ(boxes.size(), 14);
    for (const QString& b : boxes)
        EXPECT_TRUE(b.endsWith(QStringLiteral(",c00000)"))) << b.toStdString();
}

// The counterpart of the material change: for an alarm the controls themselves become invisible.
TEST(TextView, hidingTheTextOfAnAlarmHidesEveryLineAndGroup)
{
    HelpFixture f;
    f.create();
    f.help().TexteDarstellen(false);
    for (int i = 1; i <= 20; ++i)
        EXPECT_FALSE(f.line(i).visibleValue());
    EXPECT_FALSE(f.group("Service", 2).visibleValue());
}

struct DetailCase {
    const char* group;
    QString value;
    // Must hold four entries, since the test reads lines[0] to lines[3] without a size check.
    QStringList lines;
};

class DetailFields : public ::testing::TestWithParam<DetailCase> {};

TEST_P(DetailFields, fieldSpreadsOverFourLines)
{
    const DetailCase& c = GetParam();
    HelpFixture f;
    // The same value goes into all three fields, so one body serves whichever group the case
    // names.
    f.alarms[0].cam = c.value;
    f.alarms[0].rejects = c.value;
    f.alarms[0].sensor = c.value;
    f.create();
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(f.group(c.group, k).textOff, c.lines[k - 1]) << c.group << k;
}

// The value is split at the slash and each part is trimmed; a fifth part is dropped and missing
// parts give empty lines. "0/5" shows the difference between groups: Service blanks the zero,
// Kurve shows it.
INSTANTIATE_TEST_SUITE_P(Values, DetailFields,
                         ::testing::Values(DetailCase{"Sensor", "S12 / S13", {"S12", "S13", "", ""}},
                                           DetailCase{"Sensor", "a/b/c/d/e", {"a", "b", "c", "d"}},
                                           DetailCase{"Service", "0/5", {"", "5", "", ""}},
                                           DetailCase{"Kurve", "0/5", {"0", "5", "", ""}},
                                           DetailCase{"Kurve", "  x  ", {"x", "", "", ""}}),
                         [](const auto& info) {
                             // The values contain slashes and blanks, which a test name may not
                             // hold. The group is included because "0/5" occurs twice.
                             return caseName(QString::fromUtf8(info.param.group) + u' ' + info.param.value);
                         });

TEST(DetailFields, nullMissingAndNotFoundGiveEmptyLinesWithoutReports)
{
    HelpFixture f;
    f.alarms[0].cpu = QStringLiteral("C1/C2");
    // The field has to be a database NULL here, not an empty text, so it is set by SQL.
    f.extraSql = QStringLiteral("UPDATE AlarmDefinition SET Cam = NULL;");
    f.create();
    EXPECT_EQ(f.group("CPU", 2).textOff, QStringLiteral("C2"));
    EXPECT_EQ(f.group("Kurve", 1).textOff, QString());
    f.help().Untenanzeigen(QStringLiteral("CPU"), QStringLiteral("NoSuchField"));
    EXPECT_EQ(f.group("CPU", 1).textOff, QString());
    EXPECT_EQ(f.group("CPU", 2).textOff, QString());
    // No record has this number, so the search fails and the next call has to cope with a
    // recordset without a match.
    f.state().Datensatz->FindFirst(QStringLiteral("[AlarmNo]=999"));
    f.help().Untenanzeigen(QStringLiteral("Sensor"), QStringLiteral("CPU"));
    EXPECT_EQ(f.group("Sensor", 1).textOff, QString());
    // Checked before the unknown group below, which does add reports.
    EXPECT_TRUE(f.tm.env.reports.empty());
    // An unknown group is reported once for each of its four lines.
    f.help().Untenanzeigen(QStringLiteral("Nope"), QStringLiteral("CPU"));
    EXPECT_EQ(f.procedures(), QStringList(4, QStringLiteral("Untenanzeigen")));
}

TEST(Frames, rahmenDrawsSixOperationsInOrder)
{
    HelpFixture f;
    f.create();
    f.log.clear();
    // With one pixel at 15 twips, the bottom strip starts at 150 - 15 = 135. The inner left line
    // stops there, and the inner right line starts at 30, below the top strip, so neither colour
    // paints over the other's edge.
    f.help().Rahmen(0, 0, 300, 150, 0xFFFFFF, 0x808080);
    EXPECT_EQ(f.log.lines, (QStringList{"Help.box(0,0,300,15,ffffff)", "Help.box(0,135,300,150,808080)",
                                        "Help.line(0,0,0,150,ffffff)", "Help.line(15,0,15,135,ffffff)",
                                        "Help.line(300,15,300,150,808080)", "Help.line(285,30,285,150,808080)"}));
}

TEST(Frames, sixteenBitOverflowSkipsOnlyTheOperationsThatNeedIt)
{
    HelpFixture f;
    f.create();
    f.log.clear();
    // The bottom edge less one pixel is -32760 - 15 = -32775, below the 16-bit minimum of -32768.
    // The lower box and the inner left line need that value; the other four operations do not and
    // are still drawn.
    f.help().Rahmen(0, 0, 300, -32760, 0xFFFFFF, 0x808080);
    EXPECT_EQ(f.log.lines.size(), 4);
    // Each skipped operation is reported separately, with error 6, overflow.
    EXPECT_EQ(f.procedures(), (QStringList{"Rahmen", "Rahmen"}));
    EXPECT_EQ(f.tm.env.reports.front().number, 6);
}

}  // namespace
}  // namespace tavro::testing
