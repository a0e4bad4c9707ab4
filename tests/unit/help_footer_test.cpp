// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Footer keys: the layout of every view, scrolling, leaving the help, locking, the
// step-advance check and the per-machine configuration of UserControl_Show.
#include "help_fixture.h"
#include "tests/support/test_helpers.h"

namespace tavro::testing {
namespace {

using tavro::testing::PrintTo;

// Drives a shown Help control with footer clicks, timer ticks and player events and reads the
// outcome from the recording fakes. Topics, media files and INI texts have to be seeded before the
// control is created, while variables and ErsteZeile may change as it runs. A click first changes
// the view or the scroll position, and the key states, pictures and codes are compared afterwards.
// The common call log shows in which order things happened, and keyOperations holds the codes
// handed to the host.
const QString empty = QStringLiteral("Standard\\Empty.gif");
// With the fixture's width of 1280, standard("F_Up_") gives Standard\F_Up_1280.gif and
// own("_Text_") gives Tavro\Tavro_Text_1280.gif.
QString standard(const char* word) { return QStringLiteral("Standard\\%1%2.gif").arg(QLatin1String(word)).arg(1280); }
QString own(const char* word) { return QStringLiteral("Tavro\\Tavro%1%2.gif").arg(QLatin1String(word)).arg(1280); }

// One starting situation, the keys pressed in it and the footer expected afterwards. The name
// becomes part of the test's name, so it must be unique and hold no blanks.
struct LayoutCase {
    const char* name;
    int lines;
    // The first three create media files for alarm 7; configured78 tells whether the library's INI
    // file switches keys 7 and 8 on.
    bool video, picture, html, configured78;
    std::vector<int> presses;
    const char* enabled;  // keys 1 to 11
    QStringList pictures;  // keys 5 to 8
};

class KeyLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(KeyLayout, keysFollowTheView)
{
    const LayoutCase& c = GetParam();
    HelpFixture f;
    f.alarms[0].function = numberedLines(c.lines);
    const QString base = QStringLiteral("Program/Help/M1/Alarms/");
    if (c.video)
        f.tm.writeFile(base + QStringLiteral("Video/7.mpg"), "v");
    if (c.picture) {
        f.tm.writeFile(base + QStringLiteral("Picture/7.gif"), "p");
        // The file answers the existence check, while this entry is what gives the picture a size
        // when it is loaded.
        f.tm.env.pictures.insert(f.file(base + QStringLiteral("Picture/7.gif")), QSize(64, 48));
    }
    if (c.html)
        f.tm.writeFile(base + QStringLiteral("English/7.htm"), "<p/>");
    // F9 stays configured here as well, which is why the ninth digit is 1 in all the cases.
    if (!c.configured78)
        f.libraryIni = "[Machine1]\r\nF9=TRUE\r\n[Footer]\r\nF9=Tavro\\F9.gif\r\n";
    f.createAndShow();
    // The fake passes a click on even if the key is disabled: videoView presses key 1 before the
    // player has opened the file, and the view still changes.
    for (int k : c.presses)
        f.footer().click(static_cast<std::int16_t>(k));
    EXPECT_EQ(f.enabledKeys(), QLatin1String(c.enabled));
    for (int k = 5; k <= 8; ++k)
        EXPECT_EQ(f.keyPicture(k), c.pictures[k - 5]) << "key " << k;
    EXPECT_TRUE(f.tm.env.reports.empty()) << f.procedures().join(u' ').toStdString();
}

// In the order of keys 5 to 8: line up, page up, page down, line down.
const QStringList longText{standard("F_Up_"), standard("F_PageUp_"), standard("F_PageDown_"), standard("F_Down_")};
const QStringList configured{empty, empty, QStringLiteral("Tavro\\F7.gif"), QStringLiteral("Tavro\\F8.gif")};
const QStringList notConfigured{empty, empty, empty, empty};
// The film view has no picture for key 5; keys 6 to 8 stand for large picture, play and pause.
const QStringList movie{empty, own("_MovieGross_"), own("_MoviePlay_"), own("_MoviePause_")};

// The key of the current view is off: pictureView has 0 for key 2 and notificationView 0 for key
// 4. In longTextScrolled the press of key 8 moves the text down one line, which turns keys 5 and 6
// on.
INSTANTIATE_TEST_SUITE_P(
    Views, KeyLayout,
    ::testing::Values(
        // View 0: keys 5 and 6 follow the scroll position, 7 and 8 the page or the step check.
        LayoutCase{"longText", 45, false, false, false, true, {}, "00010011101", longText},
        LayoutCase{"longTextScrolled", 45, false, false, false, true, {8}, "00011111101", longText},
        LayoutCase{"shortText", 12, false, false, false, true, {}, "00010000101", configured},
        LayoutCase{"shortTextNotConfigured", 12, false, false, false, false, {}, "00010000101", notConfigured},
        LayoutCase{"shortTextWithMedia", 12, true, true, false, true, {}, "01010000101", configured},
        // The video key waits for the player.
        LayoutCase{"videoView", 12, true, true, false, true, {1}, "01110000101", movie},
        LayoutCase{"pictureView", 12, true, true, false, true, {2}, "00110000101", configured},
        LayoutCase{"pictureViewNotConfigured", 12, false, true, false, false, {2}, "00110000101", notConfigured},
        LayoutCase{"notificationView", 12, false, true, false, true, {4}, "01100000101", configured},
        LayoutCase{"htmlView", 1, false, true, true, true, {}, "01010000101", configured},
        LayoutCase{"backToText", 45, false, true, false, true, {2, 3}, "01010011101", longText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyLayout, videoKeysComeUpWhenThePlayerHasOpenedTheFile)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), "v");
    f.createAndShow();
    EXPECT_EQ(f.kit.video->fileName, f.file(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg")));
    EXPECT_EQ(f.keyPicture(1), own("_Video_"));
    // The picture is there as soon as the file is found, but the key stays off until the player
    // reports the file as open.
    EXPECT_FALSE(f.footer().keys[1].enabled);
    f.kit.video->openComplete();
    EXPECT_TRUE(f.footer().keys[1].enabled);
    f.footer().click(1);
    // Keys 3, 4, 6, 7, 9 and 11 are on. Pause, key 8, stays off because nothing is playing yet.
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("00110110101"));
    // Play, then pause: keys 7 and 8 swap each time.
    f.footer().click(7);
    // Looks at the last two player calls only: full screen is switched off first, then the film
    // runs.
    EXPECT_EQ(
        f.log.matching(QStringLiteral("ActiveMovie.")).mid(f.log.matching(QStringLiteral("ActiveMovie.")).size() - 2),
        (QStringList{"ActiveMovie.FullScreenMode=false", "ActiveMovie.Run="}));
    // The arguments are the old and the new state. State 2 is running, so pause replaces play;
    // state 1 is paused and swaps them back.
    f.kit.video->stateChange(0, 2);
    EXPECT_EQ(f.enabledKeys().mid(6, 2), QStringLiteral("01"));
    f.kit.video->stateChange(2, 1);
    EXPECT_EQ(f.enabledKeys().mid(6, 2), QStringLiteral("10"));
    // Key 4 while the video plays stops it before the notification keys come.
    f.kit.video->stateChange(1, 2);
    // Without clearing, indexOf could find calls made before this click.
    f.log.clear();
    f.footer().click(4);
    const QStringList lines = f.log.lines;
    EXPECT_LT(lines.indexOf(QStringLiteral("ActiveMovie.Stop=")),
              lines.indexOf(QStringLiteral("SMSMail.visible=true")));
    // A state change outside the video view changes no key.
    const QString before = f.enabledKeys();
    f.kit.video->stateChange(1, 2);
    EXPECT_EQ(f.enabledKeys(), before);
}

TEST(KeyLayout, keysOneToFourGetTheirOwnPictures)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Picture/7.bmp"), "p");
    // No Show is needed: keys 1 to 4 get their pictures while the control initialises. Key 1 has
    // none because there is no video.
    f.create();
    EXPECT_EQ(f.keyPicture(1), QString());
    EXPECT_EQ(f.keyPicture(2), own("_Picture_"));
    EXPECT_EQ(f.keyPicture(3), own("_Text_"));
    EXPECT_EQ(f.keyPicture(4), own("_SMSMail_"));

    HelpFixture g;
    // With no media and no notification there is no other view to come back from, so key 3 has no
    // picture either.
    g.programIni = "[Project]\r\n";
    g.create();
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(g.keyPicture(k), QString()) << k;
}

struct ScrollCase {
    int lines;
    // Written straight into ErsteZeile, which counts from 0: the value 10 puts l11 into the first
    // text row.
    int start;
    std::vector<std::pair<int, int>> pressThenLine;  // key, ErsteZeile afterwards
};

class Scrolling : public ::testing::TestWithParam<ScrollCase> {};

// Twenty rows are shown and a page moves by 19, so one line of the old page stays in view. The
// last start is the line count less 20.
TEST_P(Scrolling, pagesMoveByNineteenAndStopAtTheLastFullPage)
{
    const ScrollCase& c = GetParam();
    HelpFixture f;
    f.alarms[0].function = numberedLines(c.lines);
    f.createAndShow();
    f.state().ErsteZeile = static_cast<std::int16_t>(c.start);
    for (const auto& [key, line] : c.pressThenLine) {
        f.footer().click(static_cast<std::int16_t>(key));
        EXPECT_EQ(f.state().ErsteZeile, line) << "after key " << key;
    }
    // The text rows must follow the number: with ErsteZeile at 24 the first row shows l25.
    EXPECT_EQ(f.line(1).text, QStringLiteral("l%1").arg(f.state().ErsteZeile + 1));
    // Keys 7 and 8 also serve to leave the help, so scrolling with them must not hand a code to
    // the host.
    EXPECT_TRUE(f.tm.env.keyOperations.empty());
}

// With 45 lines the last start is 25: key 7 goes from 0 to 19 and then to 25 instead of 38. With
// 21 lines it is 1. With 20 lines nothing moves, and key 7 is left out because it leaves the help
// there.
INSTANTIATE_TEST_SUITE_P(Texts, Scrolling,
                         ::testing::Values(ScrollCase{45, 0, {{7, 19}, {7, 25}, {8, 25}, {5, 24}, {8, 25}}},
                                           ScrollCase{45, 10, {{6, 0}, {6, 0}, {5, 0}}},
                                           ScrollCase{21, 0, {{7, 1}, {8, 1}, {5, 0}}},
                                           ScrollCase{20, 0, {{8, 0}, {5, 0}, {6, 0}}}),
                         [](const auto& info) {
                             return caseName(
                                 QStringLiteral("lines%1From%2").arg(info.param.lines).arg(info.param.start));
                         });

// Twenty is the largest line count that still fits the rows. One line more would give keys 5 to 8
// their scroll pictures.
TEST(Scrolling, twentyLinesShowConfiguredKeySevenWhichLeavesTheHelp)
{
    HelpFixture f;
    f.alarms[0].function = numberedLines(20);
    f.createAndShow();
    EXPECT_EQ(f.keyPicture(5), empty);
    EXPECT_EQ(f.keyPicture(7), QStringLiteral("Tavro\\F7.gif"));
    f.footer().click(7);
    EXPECT_EQ(f.tm.env.keyOperations, std::vector<int>{1107});
}

// The presses first lead to a view and end with the key that leaves it; the code is 1100 plus the
// number of that key.
struct LeaveCase {
    const char* name;
    bool html;
    std::vector<int> presses;
    int code;
};

class Leaving : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(Leaving, terminatesThenHandsTheCodeAndToleratesTheHostsTermination)
{
    const LeaveCase& c = GetParam();
    HelpFixture f;
    f.tm.env.pictures.insert(f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Picture/7.gif"), "p"), QSize(8, 8));
    if (c.html)
        f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/English/7.htm"), "<p/>");
    f.createAndShow();
    for (int k : c.presses)
        f.footer().click(static_cast<std::int16_t>(k));
    // Copied before destroy(), whose own termination would add further entries and could move the
    // last timer line behind the key operation.
    const QStringList lines = f.log.lines;
    EXPECT_EQ(f.tm.env.keyOperations, std::vector<int>{c.code});
    EXPECT_LT(lines.lastIndexOf(QStringLiteral("TimerWeiterSchalt.enabled=false")),
              lines.indexOf(QStringLiteral("application.keyOperation(%1)").arg(c.code)));
    f.destroy();
    // Destroying the control ends it a second time but must not hand over a second code.
    EXPECT_EQ(f.tm.env.keyOperations.size(), 1u);
    // The page had not finished loading: the first termination stopped and quit the browser;
    // the second one stops and quits it again, which does nothing and is no fault.
    EXPECT_TRUE(f.tm.env.reports.empty()) << f.tm.env.reports.front().description.toStdString();
}

// Key 8 leaves the help only from the HTML view, with 1108; key 7 does so with 1107 in all the
// views listed here.
INSTANTIATE_TEST_SUITE_P(Views, Leaving,
                         ::testing::Values(LeaveCase{"shortText", false, {7}, 1107},
                                           LeaveCase{"html7", true, {7}, 1107}, LeaveCase{"html8", true, {8}, 1108},
                                           LeaveCase{"picture", false, {2, 7}, 1107},
                                           LeaveCase{"notification", false, {4, 7}, 1107}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Leaving, keyElevenOnlyHandsItsCodeInEveryView)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Picture/7.gif"), "p");
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), "v");
    f.createAndShow();
    f.kit.video->openComplete();
    for (int view : {3, 1, 2, 4}) {
        f.footer().click(static_cast<std::int16_t>(view));
        f.footer().click(11);
    }
    EXPECT_EQ(f.tm.env.keyOperations, (std::vector<int>{1111, 1111, 1111, 1111}));
    // The control keeps running after key 11: the code goes out four times, and the step timer is
    // not stopped.
    EXPECT_TRUE(f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->enabled());
    // Keys 8 in views 0, 3 and 4 do nothing when pressed.
    f.footer().click(8);
    EXPECT_EQ(f.tm.env.keyOperations.size(), 4u);
}

TEST(Locking, unlockingRestoresColoursAndOnlyKeysNineToEleven)
{
    HelpFixture f;
    f.createAndShow();
    // Gives each key a colour of its own, 0x101 to 0x10B, so that a mix-up between keys would show
    // after the restore.
    for (int k = 1; k <= 11; ++k)
        f.footer().keys[static_cast<size_t>(k)].colour = static_cast<Colour>(0x100 + k);
    // The argument means release: false locks the footer and true unlocks it.
    bool lock = false;
    f.help().FusszeileFreigabe(lock);
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("00000000000"));
    for (int k = 1; k <= 11; ++k)
        EXPECT_EQ(f.footer().keys[static_cast<size_t>(k)].colour, 0xC0C0C0u);
    bool unlock = true;
    f.help().FusszeileFreigabe(unlock);
    // Key 4 was on before the lock and stays off now. Key 10 is off because the INI file does not
    // configure it.
    EXPECT_EQ(f.enabledKeys(), QStringLiteral("00000000101"));
    // Stops at key 10: key 11 is enabled again but keeps the grey of the locked footer.
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(f.footer().keys[static_cast<size_t>(k)].colour, static_cast<Colour>(0x100 + k));
    EXPECT_EQ(f.footer().keys[11].colour, 0xC0C0C0u);
}

TEST(StepAdvance, longTextFollowsTheScrollPosition)
{
    HelpFixture f;
    f.alarms[0].function = numberedLines(45);
    f.createAndShow();
    // 45 lines less 20 rows makes 25 the last start, so nothing is left below and both down keys
    // go off. At 24 one line is left, and both come on again.
    f.state().ErsteZeile = 25;
    f.help().TimerWeiterSchalt_Timer();
    EXPECT_EQ(f.enabledKeys().mid(6, 2), QStringLiteral("00"));
    f.state().ErsteZeile = 24;
    f.help().TimerWeiterSchalt_Timer();
    EXPECT_EQ(f.enabledKeys().mid(6, 2), QStringLiteral("11"));
}

TEST(StepAdvance, shortTextFollowsTheStepVariablesAndWritesOnlyChanges)
{
    HelpFixture f;
    f.createAndShow();
    // The limit lies at 1000, which turns key 7 on, while 999 further down turns it off. This
    // variable acts on key 7 only.
    f.setVariable("Ch1.T_zyk_linie<.mw_schritt_am>", Value(1000));
    f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->tick();
    EXPECT_TRUE(f.footer().keys[7].enabled);
    EXPECT_FALSE(f.footer().keys[8].enabled);
    f.log.clear();
    f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->tick();
    // A tick with unchanged values must write no key at all.
    EXPECT_TRUE(f.log.matching(QStringLiteral("footer.key(")).isEmpty());
    f.setVariable("Ch1.T_zyk_linie<.mw_schritt_am>", Value(999));
    f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->tick();
    EXPECT_EQ(f.log.matching(QStringLiteral("footer.key(")), QStringList{"footer.key(7).enabled=false"});
}

TEST(StepAdvance, unreadableVariableCountsAsOnAndIsReported)
{
    HelpFixture f;
    f.createAndShow();
    // The environment keeps variables under lower-case names, so the removal has to use that
    // spelling.
    f.tm.env.variables.remove(QStringLiteral("ch1.t_weiterschalt<.ws_schritt_am>"));
    // Drops earlier reports, so that the list below holds only what the tick files.
    f.tm.env.reports.clear();
    f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->tick();
    EXPECT_TRUE(f.footer().keys[8].enabled);
    EXPECT_EQ(f.procedures(), QStringList{"TimerWeiterSchalt_Timer"});
}

TEST(StepAdvance, pictureViewLeavesAnUnconfiguredKeyAndVideoViewChangesNothing)
{
    HelpFixture f;
    f.libraryIni = "[Machine1]\r\nF7=TRUE\r\n[Footer]\r\nF7=Tavro\\F7.gif\r\n";
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Picture/7.gif"), "p");
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), "v");
    // Both step variables are far above the limit, so key 8 can stay off only because it is not
    // configured.
    f.setVariable("Ch1.T_weiterschalt<.ws_schritt_am>", Value(5000));
    f.setVariable("Ch1.T_zyk_linie<.mw_schritt_am>", Value(5000));
    f.createAndShow();
    f.footer().click(2);
    EXPECT_FALSE(f.footer().keys[8].enabled);
    EXPECT_TRUE(f.footer().keys[7].enabled);
    f.footer().click(1);
    // In the video view keys 7 and 8 belong to the player, so the next tick must not write to the
    // footer.
    f.log.clear();
    f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->tick();
    EXPECT_TRUE(f.log.matching(QStringLiteral("footer.")).isEmpty());
}

TEST(Show, machineTwoAt1024ReadsItsOwnSection)
{
    HelpFixture f;
    f.setResolution(1024);
    f.setVariable("Ch-1.intern<.aktuelle_maschine>", Value(2));
    f.alarms[0].machine = QStringLiteral("M2");
    // Machine 2 has its own switches in four spellings. Machine1 holds only F9, so the active key
    // 8 proves that the section of machine 2 was read.
    f.libraryIni = "[Machine1]\r\nF9=TRUE\r\n[Machine2]\r\nF7=1\r\nF8=True\r\nF9=TRUE\r\nF10=false\r\n"
                   "[Footer]\r\nF8=Tavro\\F8.gif\r\nF9=Tavro\\F9_1024.gif\r\nF10=Tavro\\F10.gif\r\n";
    f.createAndShow();
    const auto& t = f.state().Tasten;
    EXPECT_FALSE(t[7].Aktiv);  // the value 1 does not count
    EXPECT_TRUE(t[8].Aktiv);  // True does
    EXPECT_EQ(t[9].Bild, QStringLiteral("Tavro\\F9_1024.gif"));
    // An inactive key gets the empty picture of the current width, although the Footer section
    // names one for it.
    EXPECT_EQ(t[10].Bild, QStringLiteral("Standard\\empty_1024.gif"));
    EXPECT_EQ(f.keyPicture(9), QStringLiteral("Tavro\\F9_1024.gif"));
    EXPECT_TRUE(f.footer().keys[9].enabled);
    EXPECT_FALSE(f.footer().keys[10].enabled);
    // The codes of keys 9 and 10 are 1200 plus the key number; key 10 has its code even though it
    // is switched off.
    EXPECT_EQ(f.footer().keys[9].code, 1209);
    EXPECT_EQ(f.footer().keys[10].code, 1210);
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(f.footer().keys[static_cast<size_t>(k)].code, 5000) << k;
    EXPECT_EQ(f.keyPicture(11), QStringLiteral("Standard\\F_Exit_1024.gif"));
    EXPECT_TRUE(f.footer().keys[11].enabled);
    EXPECT_TRUE(f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->enabled());
}

TEST(Show, configuredKeyWithBlankPictureKeepsTheFootersPicture)
{
    HelpFixture f;
    // A picture name of blanks counts as none: no picture is set, but the key is still switched
    // on.
    f.libraryIni = "[Machine1]\r\nF9=TRUE\r\n[Footer]\r\nF9=   \r\n";
    f.createAndShow();
    EXPECT_EQ(f.keyPicture(9), QString());
    EXPECT_TRUE(f.footer().keys[9].enabled);
}

TEST(Show, firstViewIsTheHtmlPageWhenThereIsOne)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/English/7.html"), "<p/>");
    f.createAndShow();
    EXPECT_EQ(f.state().Modus, View::Html);
    HelpFixture g;
    g.createAndShow();
    EXPECT_EQ(g.state().Modus, View::PlainText);
}

TEST(Show, resizeKeepsTheFullScaledScreen)
{
    HelpFixture f;
    f.setResolution(800);
    f.createAndShow();
    // A size forced from outside is put back by the resize handler: 800 by 600 pixels at 15 twips
    // each give 12000 by 9000.
    f.surface().setWidth(100);
    f.surface().setHeight(100);
    f.help().UserControl_Resize();
    EXPECT_FLOAT_EQ(f.surface().width(), 12000);
    EXPECT_FLOAT_EQ(f.surface().height(), 9000);
}

}  // namespace
}  // namespace tavro::testing
