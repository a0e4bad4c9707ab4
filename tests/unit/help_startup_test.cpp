// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Start-up of the Help control: environment, fault, topic catalogue and screen build.
#include "help_fixture.h"

namespace tavro::testing {
namespace {

// Creates the control without showing it and reads what initialisation leaves in its state, in the
// recorded controls and in the call log. The fault code gives a kind and a number, and with the
// machine's designation these select the heading key, the media files and the topic. An HTML page
// found on disk makes the help-text database unnecessary; otherwise the topic's text fills the
// text rows. Variables, INI texts, topics and files must therefore be in place before create().
struct FaultCase {
    int code;
    std::int16_t kind, number;
    const char* heading;  // null: the heading keeps its design text
};

class FaultCodes : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultCodes, kindNumberAndHeadingFollowTheRanges)
{
    const FaultCase c = GetParam();
    HelpFixture f;
    f.setFault(c.code);
    f.create();
    EXPECT_EQ(f.state().Fehlerart, c.kind);
    // Without a kind the number has no meaning and is not compared.
    if (c.kind != 0) {
        EXPECT_EQ(f.state().Fehlernummer, c.number);
    }
    // The heading is a text key of kind, machine and number, such as @Alarms.M1.1. The text @0 is
    // what the design left there.
    EXPECT_EQ(f.heading().text, c.heading ? QString::fromUtf8(c.heading) : QStringLiteral("@0"));
}

// Each kind has a block of 9999 numbers: 10001 less 10000 gives warning 1, and 29999 less 20000
// gives material change 9999. The block limits 0, 10000, 20000 and 30000 belong to no kind, nor do
// negative codes. Material changes name M2 because the help machine is 2.
INSTANTIATE_TEST_SUITE_P(Ranges, FaultCodes,
                         ::testing::Values(FaultCase{0, 0, 0, nullptr}, FaultCase{1, 1, 1, "@Alarms.M1.1"},
                                           FaultCase{9999, 1, 9999, "@Alarms.M1.9999"}, FaultCase{10000, 0, 0, nullptr},
                                           FaultCase{10001, 2, 1, "@Warnings.M1.1"},
                                           FaultCase{19999, 2, 9999, "@Warnings.M1.9999"},
                                           FaultCase{20000, 0, 0, nullptr},
                                           FaultCase{20001, 3, 1, "@MaterialChange.M2.1"},
                                           FaultCase{29999, 3, 9999, "@MaterialChange.M2.9999"},
                                           FaultCase{30000, 0, 0, nullptr}, FaultCase{-5, 0, 0, nullptr}),
                         [](const auto& info) { return "code" + caseName(QString::number(info.param.code)); });

TEST(HelpStartup, faultCodeBeyondSixteenBitsIsReportedAndGivesNoKind)
{
    HelpFixture f;
    // The code is taken into a 16-bit number, whose largest value is 32767, so 40000 overflows.
    // The report carries 6, the Visual Basic number for an overflow.
    f.setFault(40000);
    f.create();
    EXPECT_EQ(f.state().Fehlerart, 0);
    // An ASSERT and not an EXPECT, because front() on an empty list would be undefined.
    ASSERT_FALSE(f.tm.env.reports.empty());
    EXPECT_EQ(f.tm.env.reports.front().number, 6);
    EXPECT_EQ(f.tm.env.reports.front().procedure, QStringLiteral("UserControl_Initialize"));
    // Still placed, as for every fault.
    EXPECT_EQ(f.notification().topValue(), 2235);
}

TEST(HelpStartup, materialChangeTakesTheHelpMachineButKeepsMaschine)
{
    HelpFixture f;
    // Fault 20003 is of kind 3. Its designation comes from the help machine, variable value 2 and
    // hence M2, while Maschine keeps the current machine 1.
    f.setFault(20003);
    f.create();
    EXPECT_EQ(f.state().MaschinenBezeichnung, QStringLiteral("M2"));
    EXPECT_EQ(f.state().Maschine, 1);
    EXPECT_EQ(f.heading().foreColor, 0xFFFFFFu);
    // A material change never opens the help-text database.
    EXPECT_TRUE(f.log.matching(QStringLiteral("db.open(") + f.file(QStringLiteral("program/HelpText.mdb"))).isEmpty());
}

TEST(HelpStartup, tellsTheHmiItsModuleName)
{
    HelpFixture f;
    f.create();
    // The name is taken from the module's file name and also written back to a variable, which the
    // environment keeps under its lower-case name.
    EXPECT_EQ(f.state().OCXName, QStringLiteral("Tavro"));
    EXPECT_EQ(f.tm.env.variables.value(QStringLiteral("ch-1.intern<.ocxname>")).toText(), QStringLiteral("Tavro"));
}

struct SwitchCase {
    const char* ini;
    bool smsmail;
};

class ProjectSwitches : public ::testing::TestWithParam<SwitchCase> {};

// A switch that is not in the file counts as off, as the second case shows. Key 4 has a picture
// exactly when the notification is available.
TEST_P(ProjectSwitches, notificationNeedsBothSwitches)
{
    HelpFixture f;
    f.programIni = GetParam().ini;
    f.create();
    EXPECT_EQ(f.state().SMSMailVorhanden, GetParam().smsmail);
    EXPECT_EQ(f.keyPicture(4).isEmpty(), !GetParam().smsmail);
}

// The names are made from the INI texts, so two cases with the same text would collide.
INSTANTIATE_TEST_SUITE_P(Ini, ProjectSwitches,
                         ::testing::Values(SwitchCase{"[Project]\r\nVWStudio=TRUE\r\nSMSMail=TRUE\r\n", true},
                                           SwitchCase{"[Project]\r\nSMSMail=TRUE\r\n", false},
                                           SwitchCase{"[Project]\r\nVWStudio=FALSE\r\nSMSMail=TRUE\r\n", false},
                                           SwitchCase{"[Project]\r\nVWStudio=TRUE\r\nSMSMail=FALSE\r\n", false}),
                         [](const auto& info) { return caseName(QString::fromUtf8(info.param.ini)); });

// The text colour depends on the switch and on the kind of fault, the background on the switch
// alone: AAAAAA with it on, C00000 with it off.
struct ColourCase {
    bool behindHelp;
    int code;
    Colour text, back;
};

class HeadingColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(HeadingColours, followTheBackgroundSwitch)
{
    const ColourCase c = GetParam();
    HelpFixture f;
    f.setVariable("Ch-1.param_client<.hinter_hilfe>", Value(c.behindHelp));
    f.setFault(c.code);
    // Code 10003 is warning 3, so that topic has to exist; code 7 uses the default alarm of the
    // fixture.
    f.warnings.push_back(Topic{3, QStringLiteral("M1"), 1033, QStringLiteral("w")});
    f.create();
    EXPECT_EQ(f.heading().foreColor, c.text);
    EXPECT_EQ(f.heading().backColor, c.back);
    EXPECT_EQ(f.surface().backColor(), c.back);
    // The last text row and the last group row stand for the others: the background has to reach
    // the ends of the control arrays.
    EXPECT_EQ(f.line(20).backColor, c.back);
    EXPECT_EQ(f.group("Kurve", 4).backColor, c.back);
    // The caption rows keep their grey.
    EXPECT_EQ(f.group("CPU", 0).backColor, 0x808080u);
    // The nested control has a surface of its own and must be given the same background.
    EXPECT_EQ(f.kit.nested->surfaces.front()->backColor(), c.back);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, HeadingColours,
    ::testing::Values(ColourCase{true, 7, 0x0000B4, 0xAAAAAA}, ColourCase{false, 7, 0x0000FF, 0xC00000},
                      ColourCase{true, 10003, 0x00EBEB, 0xAAAAAA}, ColourCase{false, 10003, 0x00FFFF, 0xC00000}),
    [](const auto& info) {
        return (info.param.behindHelp ? "behindHelpCode" : "plainCode") + std::to_string(info.param.code);
    });

TEST(HelpStartup, laterLanguageRowWins)
{
    HelpFixture f;
    // Language 1033 has two rows, and the last one decides: US replaces English. The name matters
    // further on because it is a folder level in the path of the HTML page.
    f.languages = QStringLiteral("(1033, 'English'), (1031, 'Deutsch'), (1033, 'US')");
    f.create();
    EXPECT_EQ(f.state().SprachName, QStringLiteral("US"));
}

TEST(HelpCatalogue, extensionsLaterInTheListWin)
{
    HelpFixture f;
    const QString base = QStringLiteral("Program/Help/M1/Alarms/");
    // The page 7.xml wins although 7.html is written after it: what counts is the position in the
    // control's list of extensions, not the order of the files. Likewise gif beats bmp.
    for (const char* name : {"English/7.htm", "English/7.xml", "English/7.html", "Picture/7.bmp", "Picture/7.gif"})
        f.tm.writeFile(base + QLatin1String(name), "x");
    f.create();
    EXPECT_EQ(f.state().HTMLDatei, f.file(base + QStringLiteral("English/7.xml")));
    EXPECT_EQ(f.state().BildDatei, f.file(base + QStringLiteral("Picture/7.gif")));
    EXPECT_TRUE(f.state().HTMLVorhanden);
    EXPECT_FALSE(f.state().VideoVorhanden);

    HelpFixture g;
    // The highest places of both lists: xsl beats xml and jpg beats gif. Only pages have a
    // language folder; pictures and videos lie directly below the kind of fault.
    for (const char* name : {"English/7.xml", "English/7.xsl", "Picture/7.gif", "Picture/7.jpg", "Video/7.mpg"})
        g.tm.writeFile(base + QLatin1String(name), "x");
    g.create();
    EXPECT_EQ(g.state().HTMLDatei, g.file(base + QStringLiteral("English/7.xsl")));
    EXPECT_EQ(g.state().BildDatei, g.file(base + QStringLiteral("Picture/7.jpg")));
    EXPECT_EQ(g.state().VideoDatei, g.file(base + QStringLiteral("Video/7.mpg")));
}

TEST(HelpCatalogue, htmlTopicOpensNoDatabaseAndBuildsNoTextView)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/English/7.htm"), "<p>x</p>");
    f.create();
    EXPECT_TRUE(f.log.matching(QStringLiteral("db.open(") + f.file(QStringLiteral("program/HelpText.mdb"))).isEmpty());
    // No record set was made, so code that runs for an HTML topic must not use Datensatz.
    EXPECT_FALSE(f.state().Datensatz);
    EXPECT_EQ(f.line(1).text, QStringLiteral("Text"));  // untouched design text
    EXPECT_FALSE(f.line(1).visibleValue());
    // No boxes are drawn either, as they belong to the text view.
    EXPECT_EQ(f.log.matching(QStringLiteral("Help.box")).size(), 0);
    EXPECT_EQ(f.log.matching(QStringLiteral("WebBrowser.Navigate")),
              QStringList{QStringLiteral("WebBrowser.Navigate=") + f.state().HTMLDatei});
    EXPECT_TRUE(f.kit.browser->visibleValue());
    // The fake browser has not reported the page as complete, so loading still counts as under
    // way.
    EXPECT_TRUE(f.state().BrowserLaedt);
}

TEST(HelpCatalogue, noLanguageRowLeavesAnEmptyLanguageLevel)
{
    HelpFixture f;
    // The only row is for 1031, so no name is found for 1033 and SprachName stays empty.
    f.languages = QStringLiteral("(1031, 'Deutsch')");
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), "x");
    f.create();
    EXPECT_EQ(f.state().SprachName, QString());
    // The page is still looked for, with nothing between the two slashes. The video is found all
    // the same, since its path has no language level.
    EXPECT_FALSE(
        f.log.matching(QStringLiteral("files.isNormalFile(") + f.file(QStringLiteral("Program/Help/M1/Alarms//7.htm")))
            .isEmpty());
    EXPECT_TRUE(f.state().VideoVorhanden);
}

TEST(HelpCatalogue, kindZeroAndMaterialChangeOpenNoDatabase)
{
    // Code 0 has no kind and 20001 is a material change. Each code needs a new fixture, because
    // the fault is read during creation.
    for (int code : {0, 20001}) {
        HelpFixture f;
        f.setFault(code);
        f.create();
        EXPECT_FALSE(f.state().Datenbank) << code;
        EXPECT_TRUE(f.log.matching(QStringLiteral("rs.findFirst")).isEmpty()) << code;
    }
}

TEST(HelpCatalogue, designationWithQuotesIsMatchedUnchanged)
{
    HelpFixture f;
    // Holds both kinds of quotes, so either one would break a search text that the designation was
    // pasted into. The variable and the topic must have the same spelling to match.
    f.setVariable("parameter<.maschinenbez_1>", Value(QStringLiteral("M'1\"x")));
    f.alarms = {Topic{7, QStringLiteral("M'1\"x"), 1033, QStringLiteral("Quoted machine")}};
    f.create();
    EXPECT_EQ(f.line(1).text, QStringLiteral("Quoted machine"));
    EXPECT_TRUE(f.tm.env.reports.empty());
}

TEST(HelpCatalogue, warningSearchesItsTablesByNumberWithinKind)
{
    HelpFixture f;
    f.setFault(10005);
    // Only the last row fits in full: the first has another number, and the second has number 5
    // but language 1031.
    f.warnings = {Topic{4, QStringLiteral("M1"), 1033, QStringLiteral("four")},
                  Topic{5, QStringLiteral("M1"), 1031, QStringLiteral("fünf")},
                  Topic{5, QStringLiteral("M1"), 1033, QStringLiteral("five")}};
    f.create();
    // The search names the number alone and runs once. Machine and language are matched outside
    // this criterion, which also keeps quotes in a designation out of it.
    EXPECT_EQ(f.log.matching(QStringLiteral("rs.findFirst")),
              QStringList{QStringLiteral("rs.findFirst([WarningNo]=5)")});
    EXPECT_EQ(f.line(1).text, QStringLiteral("five"));
}

TEST(HelpCatalogue, topicMissingFromTheDatabaseShowsAnEmptyText)
{
    HelpFixture f;
    // The database holds only alarm 7, so the search for 8 ends without a match.
    f.setFault(8);
    f.create();
    EXPECT_TRUE(f.state().Datensatz->NoMatch());
    // An empty text still counts as one line. That line is written, so the first row loses its
    // design text and is blank.
    EXPECT_EQ(f.state().ZeilenAnzahl, 1);
    EXPECT_EQ(f.line(1).text, QString());
    EXPECT_TRUE(f.tm.env.reports.empty());
}

struct Rect {
    Twips left, top, width, height;
};

// The width is in pixels, all the other values are in twips at 15 to the pixel: 1280 by 1024
// pixels give 19200 by 15360.
struct ScreenCase {
    int width;
    Twips controlWidth, controlHeight;
    Rect footer, header, heading, line1, line20, cpu0, kurve4, browser, notification;
};

class ScreenBuild : public ::testing::TestWithParam<ScreenCase> {};

// A template, so that the footer, text rows, containers and the browser can all be measured
// through the same four getters.
template <class C>
Rect rectOf(const C& c)
{
    return Rect{c.leftValue(), c.topValue(), c.widthValue(), c.heightValue()};
}

// Compares as floats within a few rounding steps, since the scaled positions are not whole
// numbers. The label tells which element and side failed.
void expectRect(const Rect& actual, const Rect& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.left, expected.left) << what;
    EXPECT_FLOAT_EQ(actual.top, expected.top) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

TEST_P(ScreenBuild, placesEveryElementForTheResolution)
{
    const ScreenCase c = GetParam();
    HelpFixture f;
    f.setResolution(c.width);
    f.create();
    EXPECT_FLOAT_EQ(f.surface().width(), c.controlWidth);
    EXPECT_FLOAT_EQ(f.surface().height(), c.controlHeight);
    expectRect(rectOf(f.footer()), c.footer, "footer");
    expectRect(rectOf(f.notification()), c.notification, "notification");
    expectRect(rectOf(f.heading()), c.heading, "heading");
    expectRect(rectOf(f.line(1)), c.line1, "line 1");
    expectRect(rectOf(f.line(20)), c.line20, "line 20");
    expectRect(rectOf(f.group("CPU", 0)), c.cpu0, "CPU(0)");
    expectRect(rectOf(f.group("Kurve", 4)), c.kurve4, "Kurve(4)");
    expectRect(rectOf(*f.kit.browser), c.browser, "browser");
    // The groups stand side by side with a gap of four pixels.
    for (int i = 0; i <= 4; ++i) {
        // The groups from left to right, each with rows 0 to 4. The comparison below starts at the
        // second group, as the first has no neighbour on its left.
        const char* chain[] = {"CPU", "Sensor", "Geraet", "Ergebnis", "Service", "Kurve"};
        for (int k = 1; k < 6; ++k) {
            auto& before = f.group(chain[k - 1], i);
            // 60 twips are four pixels. The gap is the same at each width, although the groups
            // themselves get narrower.
            EXPECT_FLOAT_EQ(f.group(chain[k], i).leftValue(), before.leftValue() + before.widthValue() + 60)
                << chain[k];
        }
    }
    EXPECT_EQ(f.surface().fontName(), QStringLiteral("Lucida Sans Unicode"));
    // Prints the names of the reporting procedures, so a failed run shows where the error arose.
    EXPECT_TRUE(f.tm.env.reports.empty()) << f.procedures().join(u' ').toStdString();
}

// Vertical scale from 1024 to 600 pixels. The footer's top 13740 and height 1620 add up to 15360,
// which scales to exactly the 9000 twips of the small screen.
constexpr float fy800 = 600.0f / 1024.0f;

// The browser fills the space between heading and footer with 45 twips free on both sides. At 1280
// the heading ends at 2240 and the browser starts at 2285; its height of 11410 takes it to 13695,
// and the footer begins at 13740. Change one of these rectangles and the others have to follow.
INSTANTIATE_TEST_SUITE_P(Resolutions, ScreenBuild,
                         ::testing::Values(ScreenCase{1280,
                                                      19200,
                                                      15360,
                                                      {0, 13740, 19200, 1620},
                                                      {0, 0, 19200, 1560},
                                                      {0, 1560, 19200, 680},
                                                      {60, 2280, 18900, 450},
                                                      {60, 10830, 18900, 450},
                                                      {30, 11400, 1200, 450},
                                                      {16470, 13200, 2700, 450},
                                                      {0, 2285, 19200, 11410},
                                                      {0, 2235, 19200, 11475}},
                                           ScreenCase{1024,
                                                      15360,
                                                      11520,
                                                      {0, 10305, 15360, 1215},
                                                      {0, 0, 15360, 1170},
                                                      {0, 1170, 15360, 510},
                                                      {45, 1710, 15120, 330},
                                                      {45, 8115, 15120, 330},
                                                      {30, 8550, 960, 330},
                                                      {13230, 9900, 2100, 330},
                                                      {0, 1725, 15360, 8535},
                                                      {0, 1305, 15360, 8606.25f}},
                                           ScreenCase{800,
                                                      12000,
                                                      9000,
                                                      {0, 13740 * fy800, 12000, 1620 * fy800},
                                                      {0, 0, 12000, 1560 * fy800},
                                                      {0, 900, 12000, 390},
                                                      {30, 1335, 11805, 255},
                                                      {30, 6345, 11805, 255},
                                                      {30, 6675, 750, 255},
                                                      {10395, 7725, 1575, 255},
                                                      {0, 1335, 12000, 13740 * fy800 - 45 - 1335},
                                                      {0, 1305, 12000, 11475 * fy800}}),
                         [](const auto& info) { return "width" + std::to_string(info.param.width); });

}  // namespace
}  // namespace tavro::testing
