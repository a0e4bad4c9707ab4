// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The help screens of the example installation on Qt widgets, offscreen: what the operator
// sees in each view.
#include "tests/support/test_helpers.h"
#include "in_process_panel.h"
#include "module/key_press.h"
#include "platform/qt/video_frame_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace tavro::panel {
namespace {

using tavro::testing::PrintTo;

using testing::waitUntil;

// A help control in a panel of its own, made afresh for each test. The variables in sets and the
// language go to the panel before the help is created, so its first view is already built from
// them, and the events of showing it are handled before the constructor returns.
struct Screen {
    std::unique_ptr<testing::InProcessPanel> host;

    explicit Screen(std::vector<std::pair<QString, QString>> sets = {}, int language = 1033)
    {
        host = std::make_unique<testing::InProcessPanel>(QStringLiteral(TAVRO_EXAMPLE), sets, language);
        host->createHelp();
        host->help()->show();
        QCoreApplication::processEvents();
    }
    qt::MadeControls& made() { return host->help()->made(); }
    // A reference to the live state: read after a key press, it shows what the press changed.
    const HelpState& state() { return host->help()->control().help().state(); }
    // A footer key pressed as the operator presses it.
    bool press(int key) { return module::pressKey(made(), {hmi::PanelKey::Target::Footer, key}); }
    // Pending events run first, so that changes still waiting in the queue are in the picture.
    QImage image()
    {
        QCoreApplication::processEvents();
        return host->help()->grab().toImage();
    }
    // Gives null both for an unknown name and for a child of another kind, so callers assert the
    // result before using it.
    qt::QtTextControl* text(const QString& name)
    {
        for (auto& [n, child] : made().children)
            if (n == name)
                if (auto* const* text = std::get_if<qt::QtTextControl*>(&child))
                    return *text;
        return nullptr;
    }
    int pixels(float twips) { return qRound(twips / 15.0f); }
};

// Counts the pixels of a colour inside a rectangle given in twips.
int countColour(const QImage& image, QRect twips, QColor colour)
{
    // Whole-number division by 15 twips to the pixel: the heading's QRect(0, 1560, 19200, 680)
    // becomes x 0, y 104, 1280 by 45 pixels.
    const QRect r(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
    int n = 0;
    // QRect's bottom and right are the last row and column inside it, hence <=. Points outside the
    // image are skipped, so a rectangle may reach over its edge.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.valid(x, y) && QColor(image.pixel(x, y)) == colour)
                ++n;
    // Only exact matches count. The smoothed edges of letters are blends, which is why the tests
    // ask for a minimum and not for an exact number.
    return n;
}

TEST(HelpScreen, textViewShowsHeadingLinesFramesAndKeys)
{
    Screen s;
    const QImage image = s.image();
    // Asserted first because the places below hold for this size alone.
    ASSERT_EQ(image.size(), QSize(1280, 1024));
    // The heading in the alarm's colour at the heading's place.
    EXPECT_GT(countColour(image, QRect(0, 1560, 19200, 680), QColor(255, 0, 0)), 200);
    // The text frame: white top edge two pixels above line 1, at x 0 the outer left edge.
    EXPECT_EQ(QColor(image.pixel(600, 2250 / 15)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(image.pixel(0, 400)), QColor(255, 255, 255));
    // White text on the lines, the detail groups' grey captions.
    EXPECT_GT(countColour(image, QRect(60, 2280, 18900, 450), QColor(255, 255, 255)), 100);
    // In pixels this is x 2, y 760, 80 by 30, so more than 500 of 2400 must be pure grey.
    EXPECT_GT(countColour(image, QRect(30, 11400, 1200, 450), QColor(0x80, 0x80, 0x80)), 500);
    // Footer key pictures: the exit key's red cross.
    EXPECT_GT(countColour(image, QRect(17460, 13740, 1740, 1620), QColor(0xB0, 0x10, 0x10)), 50);
    // A view can look right although something failed on the way, so the reports are checked as
    // well.
    EXPECT_TRUE(s.host->platform().errors.reports().empty());
}

TEST(HelpScreen, aLineFoundToFitIsNeverCut)
{
    Screen s;
    for (int i = 1; i <= 20; ++i) {
        auto* line = s.text(QStringLiteral("TextAusgabe(%1)").arg(i));
        ASSERT_TRUE(line);
        const QFontMetricsF metrics(line->label()->font());
        // Measured with the label's own font, so a font chosen smaller to make the line fit is
        // taken into account. An empty line has no advance and passes.
        EXPECT_LE(metrics.horizontalAdvance(line->label()->text()), line->label()->width()) << i;
    }
}

// The language is a Windows language number: 1033 English, 1031 German, 1025 Arabic.
struct CaptionCase {
    int language;
    int width;
};

// GoogleTest finds this through the type's namespace and uses it in failure messages in place of
// the raw bytes.
void PrintTo(const CaptionCase& c, std::ostream* out)
{
    *out << "language " << c.language << " at " << c.width << " pixels";
}

class DetailCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(DetailCaptions, fitTheirColumns)
{
    const auto [language, width] = GetParam();
    // The panel's width is a variable the help reads, so it has to be set before the Screen is
    // built.
    std::vector<std::pair<QString, QString>> sets = {
        {QStringLiteral("parameter<.aufloesung>"), QString::number(width)}};
    // An Arabic panel needs this switch besides the language number.
    if (language == 1025)
        sets.emplace_back(QStringLiteral("Ch-1.param_client<.arabisch>"), QStringLiteral("true"));
    Screen s(sets, language);
    for (const char* group : {"CPU", "Sensor", "Geraet", "Ergebnis", "Service", "Kurve"}) {
        auto* caption = s.text(QStringLiteral("%1(0)").arg(QLatin1String(group)));
        ASSERT_TRUE(caption) << group;
        // An empty caption would pass the width check below without proving anything.
        ASSERT_FALSE(caption->label()->text().isEmpty()) << group;
        const QFontMetricsF metrics(caption->label()->font());
        EXPECT_LE(metrics.horizontalAdvance(caption->label()->text()), caption->label()->width())
            << group << " \"" << caption->label()->text().toStdString() << "\"";
    }
}

// Narrow panels are the hard case: the columns shrink with the width while the words keep their
// length.
INSTANTIATE_TEST_SUITE_P(HelpScreen, DetailCaptions,
                         ::testing::Values(CaptionCase{1033, 1280}, CaptionCase{1031, 1280}, CaptionCase{1025, 1280},
                                           CaptionCase{1033, 800}, CaptionCase{1031, 800}, CaptionCase{1025, 800},
                                           CaptionCase{1031, 1024}, CaptionCase{1025, 1024}),
                         [](const ::testing::TestParamInfo<CaptionCase>& info) {
                             // The names become part of the test's name, so they hold letters and
                             // digits only and differ for each pair, such as arabicAt800.
                             const char* name = info.param.language == 1025   ? "arabic"
                                                : info.param.language == 1031 ? "german"
                                                                              : "english";
                             return std::string(name) + "At" + std::to_string(info.param.width);
                         });

TEST(HelpScreen, videoOpensPlaysAndSwapsKeysSevenAndEight)
{
    Screen s;
    auto* video = s.made().video;
    ASSERT_TRUE(video);
    // Opening runs on after the help is shown, so the test waits for it before pressing a key.
    ASSERT_TRUE(waitUntil(15000, [&] { return video->opened(); }));
    EXPECT_TRUE(s.state().VideoGeladen);
    auto* footer = s.made().footer;
    s.press(1);
    // The clip's natural size in twips: 352 by 288 pixels times 15.
    EXPECT_FLOAT_EQ(video->width(), 5280);
    EXPECT_FLOAT_EQ(video->height(), 4320);
    s.press(7);
    // State 2 is playing and 0 is stopped. Key 7 starts and key 8 stops, and just one of the two
    // is enabled at a time.
    ASSERT_TRUE(waitUntil(10000, [&] { return video->state() == 2; }));
    EXPECT_FALSE(footer->keyEnabled(7));
    EXPECT_TRUE(footer->keyEnabled(8));
    // The condition is never met, so this is a plain pause of 600 ms that gives the first frames
    // time to arrive. The pixel read next is the middle of the picture: x is half of 1280, and y
    // is 367 plus half of 288, which is 511.
    waitUntil(600, [] { return false; });
    // A frame is on the screen: not the background colour in the middle of the video.
    EXPECT_NE(QColor(s.image().pixel(640, 5505 / 15 + 144)), QColor(0, 0, 0xC0));
    s.press(8);
    // Stopping too is waited for, since the keys are checked in the state that follows it.
    ASSERT_TRUE(waitUntil(5000, [&] { return video->state() == 0; }));
    EXPECT_TRUE(footer->keyEnabled(7));
    EXPECT_FALSE(footer->keyEnabled(8));
}

// The video's pipeline never waits for the GUI thread: its pictures are made while the GUI
// thread is busy and wait for it in turn, so that a stop there, which waits for the pipeline,
// is not held up by the pipeline waiting for the GUI thread.
TEST(HelpScreen, videoPicturesAreMadeWhileTheGuiThreadIsBusy)
{
    Screen s;
    auto* video = s.made().video;
    ASSERT_TRUE(waitUntil(15000, [&] { return video->opened(); }));
    auto* view = s.host->help()->findChild<qt::VideoFrameWidget*>(QStringLiteral("ActiveMovie"));
    ASSERT_TRUE(view);
    s.press(1);
    s.press(7);
    // Waiting for the first picture keeps the start-up time of the pipeline out of the 400 ms
    // measured below.
    ASSERT_TRUE(waitUntil(10000, [&] { return video->state() == 2 && !video->awaitingFirstPicture(); }));
    // A count to subtract, because pictures have already arrived by now.
    const qint64 before = view->pictures();
    // Busy for ten pictures' time of the 25 a second.
    QThread::msleep(400);
    // Delivers what other threads queued for this one during the sleep. A pipeline that had waited
    // for the GUI thread would have queued one picture at most.
    QCoreApplication::sendPostedEvents();
    // About ten pictures are due in 400 ms; asking for three leaves room for a slow machine.
    EXPECT_GE(view->pictures() - before, 3);
    // Leaving the video view stops the video within the key press itself, so the state is checked
    // without waiting.
    s.press(3);
    EXPECT_EQ(video->state(), 0);
    EXPECT_EQ(s.state().Modus, View::PlainText);
}

TEST(HelpScreen, htmlPageLoadsAndReportsDownloadComplete)
{
    // Fault 12 has a page, so the help opens in the HTML view without a key being pressed.
    Screen s({{QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QStringLiteral("12")}});
    EXPECT_EQ(s.state().Modus, View::Html);
    ASSERT_TRUE(s.made().browser);
    EXPECT_TRUE(s.made().browser->started());
    // The engine has started by now but the page loads on its own time. BrowserLaedt falls when
    // the download is complete.
    ASSERT_TRUE(waitUntil(20000, [&] { return !s.state().BrowserLaedt; }));
    EXPECT_TRUE(s.made().browser->loaded());
}

TEST(HelpScreen, topicWithoutPageNeverStartsTheWebEngine)
{
    // The default topic has a video and no page, so nothing here should bring up the web engine.
    Screen s;
    EXPECT_FALSE(s.made().browser->started());
}

TEST(HelpScreen, arabicPanelMirrorsTheAlignment)
{
    Screen s({{QStringLiteral("Ch-1.param_client<.arabisch>"), QStringLiteral("true")}}, 1025);
    auto* line = s.text(QStringLiteral("TextAusgabe(1)"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->alignment(), 3);
    // Tested as a bit, since the value holds the vertical alignment too. In a right-to-left label
    // Qt mirrors AlignRight unless AlignAbsolute is set, so the flag does not tell the side by
    // itself; the pixels counted below do.
    EXPECT_TRUE(line->label()->alignment() & Qt::AlignRight);
    EXPECT_EQ(line->label()->layoutDirection(), Qt::RightToLeft);
    // The text ends at the right edge: white pixels near the right end of line 1.
    EXPECT_GT(countColour(s.image(), QRect(17000, 2280, 2000, 450), QColor(255, 255, 255)), 50);
}

TEST(HelpScreen, notificationKeysSendAndWait)
{
    Screen s;
    s.press(4);
    auto* key = s.made().notificationKeys.at(3);
    // click() does nothing on a disabled button, so this is asserted before the press.
    ASSERT_TRUE(key->button()->isEnabled());
    key->button()->click();
    EXPECT_EQ(s.host->platform().variables.read(QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>")).toText(),
              QStringLiteral("12|Alarm:7 Alarm 7: Oil pressure low"));
    // One message at a time: the key stays locked while the message is still in the variable.
    EXPECT_FALSE(key->button()->isEnabled());
    // Emptying the variable plays the part of the receiver that has taken the message. It comes
    // before the timer is fired, whose turn then finds the variable free and unlocks the key.
    s.host->setVariable(QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>"), QString());
    s.made().timers.at(QStringLiteral("WartenTimer"))->fire();
    EXPECT_TRUE(key->button()->isEnabled());
}

// Keys of the keyboard as the operator types them, through Qt's own key handling.
void typeKey(QWidget* window, QKeySequence key)
{
    // Keyboard input belongs to the active window, so the window is activated before the key is
    // sent. Only the first combination of the sequence is typed.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, key[0].key(), key[0].keyboardModifiers());
    QCoreApplication::processEvents();
}

TEST(PanelKeys, functionKeysPressFooterKeysAsAClickDoes)
{
    Screen s;
    QWidget* window = s.host->help();
    typeKey(window, QKeySequence(Qt::Key_F2));
    EXPECT_EQ(s.state().Modus, View::Picture);
    // The key of the view already shown changes nothing.
    typeKey(window, QKeySequence(Qt::Key_F2));
    EXPECT_EQ(s.state().Modus, View::Picture);
    typeKey(window, QKeySequence(Qt::Key_F3));
    EXPECT_EQ(s.state().Modus, View::PlainText);
    // With more than 21 lines, lastPage is at least 2, so both the page down and the single line
    // back below have room to move.
    ASSERT_GT(s.state().ZeilenAnzahl, 21);
    // A page moves by 19 of the 20 lines in view, so one line stays for orientation, but not past
    // the last full page: 50 lines give 19, while 22 lines give 2.
    const int lastPage = std::min(19, s.state().ZeilenAnzahl - 20);
    typeKey(window, QKeySequence(Qt::Key_F7));  // page down in a long text
    EXPECT_EQ(s.state().ErsteZeile, lastPage);
    typeKey(window, QKeySequence(Qt::Key_F5));
    EXPECT_EQ(s.state().ErsteZeile, lastPage - 1);
    // A locked footer takes no key, as it takes no finger.
    bool unlocked = false;
    // Takes a named variable because the flag is passed by reference; false locks the footer.
    s.host->help()->control().help().FusszeileFreigabe(unlocked);
    typeKey(window, QKeySequence(Qt::Key_F1));
    EXPECT_EQ(s.state().Modus, View::PlainText);
    typeKey(window, QKeySequence(Qt::Key_F11));
    // Even the exit key is locked: no code has reached the HMI.
    EXPECT_TRUE(s.host->platform().keyOperations.empty());
}

TEST(PanelKeys, theExitKeyAndTheNotificationKeys)
{
    Screen s;
    QWidget* window = s.host->help();
    typeKey(window, QKeySequence(Qt::SHIFT | Qt::Key_F1));  // notification keys hidden: nothing
    // Shift with F1 to F4 stands for the notification keys, which work only in their own view; the
    // variable is still empty.
    EXPECT_EQ(s.host->platform().variables.read(QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>")).toText(), QString());
    typeKey(window, QKeySequence(Qt::Key_F4));
    ASSERT_EQ(s.state().Modus, View::Notification);
    typeKey(window, QKeySequence(Qt::SHIFT | Qt::Key_F3));
    EXPECT_EQ(s.host->platform().variables.read(QStringLiteral("Ch-1.M1_T_sms<.mM1_sms>")).toText(),
              QStringLiteral("12|Alarm:7 Alarm 7: Oil pressure low"));
    typeKey(window, QKeySequence(Qt::Key_F11));
    // Compared with the whole list, so this also shows that no earlier key sent a code.
    EXPECT_EQ(s.host->platform().keyOperations, std::vector<std::int32_t>{1111});
}

// The mouse presses a footer key the way the keyboard does: a view key changes the view, the
// exit key hands its code to the HMI, and a locked key takes no click.
TEST(PanelKeys, theMouseOnTheFooterPressesLikeTheKeyboard)
{
    Screen s;
    // Goes through Qt's mouse events to the button itself, so a disabled button or one that
    // ignores the click shows up here.
    const auto clickKey = [&](std::uint8_t k) {
        QTest::mouseClick(s.made().footer->keyAt(k).button, Qt::LeftButton);
    };
    clickKey(4);
    EXPECT_EQ(s.state().Modus, View::Notification);
    bool freigabe = false;
    s.host->help()->control().help().FusszeileFreigabe(freigabe);
    clickKey(11);
    EXPECT_TRUE(s.host->platform().keyOperations.empty());
    freigabe = true;
    s.host->help()->control().help().FusszeileFreigabe(freigabe);
    // The same click as before, now with the footer released. That it works shows that the lock
    // held back the first one, not a click in the wrong place.
    clickKey(11);
    EXPECT_EQ(s.host->platform().keyOperations, std::vector<std::int32_t>{1111});
}

enum class LeaveBy { Click, Escape, KeyOfSeven, KeyOfEight };

// Serves both as the ending of the test's name and as text in failure messages, so each name must
// be different and free of spaces and signs.
std::string nameOf(LeaveBy by)
{
    switch (by) {
    case LeaveBy::Click: return "byAClick";
    case LeaveBy::Escape: return "byEscape";
    case LeaveBy::KeyOfSeven: return "byTheKeyOfFooterKeySeven";
    case LeaveBy::KeyOfEight: return "byTheKeyOfFooterKeyEight";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

void PrintTo(LeaveBy by, std::ostream* out) { *out << nameOf(by); }

class FullScreenVideo : public ::testing::TestWithParam<LeaveBy> {};

TEST_P(FullScreenVideo, isLeftAsTheNormalPlayKeyLeavesIt)
{
    Screen s;
    auto* video = s.made().video;
    ASSERT_TRUE(waitUntil(15000, [&] { return video->opened(); }));
    auto* footer = s.made().footer;
    s.press(1);
    QWidget* picture = s.host->help()->findChild<QWidget*>(QStringLiteral("ActiveMovie"));
    ASSERT_TRUE(picture);
    // Taken before key 6 enlarges the picture; the way back is measured against it.
    const QRect inTheBand = picture->geometry();
    s.press(6);
    ASSERT_TRUE(waitUntil(10000, [&] { return video->state() == 2; }));
    // Asserted, since leaving the full screen proves nothing unless the picture covered the
    // control first.
    ASSERT_TRUE(video->coversTheControl());
    EXPECT_EQ(picture->geometry(), s.host->help()->rect());

    QWidget* window = s.host->help();
    // In the normal view F7 and F8 would press play and stop. Over the full control they just
    // bring the picture back, which is why the video must still be playing afterwards, even after
    // F8.
    switch (GetParam()) {
    case LeaveBy::Click: QTest::mouseClick(picture, Qt::LeftButton); break;
    case LeaveBy::Escape: typeKey(window, QKeySequence(Qt::Key_Escape)); break;
    case LeaveBy::KeyOfSeven: typeKey(window, QKeySequence(Qt::Key_F7)); break;
    case LeaveBy::KeyOfEight: typeKey(window, QKeySequence(Qt::Key_F8)); break;
    }
    // A mouse click, unlike typeKey, does not run the event loop, so pending layout work is done
    // here for all four ways.
    QCoreApplication::processEvents();
    EXPECT_FALSE(video->coversTheControl());
    // Back at its natural size in the band, the footer uncovered, and still playing.
    EXPECT_EQ(picture->geometry(), inTheBand);
    QWidget* footerWidget = s.host->help()->findChild<QWidget*>(QStringLiteral("Fußzeile"));
    ASSERT_TRUE(footerWidget);
    EXPECT_FALSE(inTheBand.intersects(footerWidget->geometry()));
    EXPECT_EQ(video->state(), 2);
    EXPECT_EQ(s.state().Modus, View::Video);
    EXPECT_TRUE(footer->keyEnabled(8));
}

INSTANTIATE_TEST_SUITE_P(HelpScreen, FullScreenVideo,
                         ::testing::Values(LeaveBy::Click, LeaveBy::Escape, LeaveBy::KeyOfSeven, LeaveBy::KeyOfEight),
                         [](const ::testing::TestParamInfo<LeaveBy>& info) { return nameOf(info.param); });

// The panel's program, run as a process of its own, so that its arguments, exit code and output
// are tested as a user meets them.
QString hostBinary() { return QStringLiteral(TAVRO_PANEL_BINARY); }

TEST(HeadlessMode, scenarioWritesDumpAndScreenshotAsDocumented)
{
    QTemporaryDir dir;
    const QString scenario = dir.filePath(QStringLiteral("s.json"));
    QFile f(scenario);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is broken off to put the temporary folder's path into the JSON.
    f.write(R"({"set": {"Ch-1.intern<.hilfe_fehler>": 10003},
               "steps": [{"press": 4}, {"smsmail": 2}, {"tick": "WartenTimer"},
                         {"screenshot": ")" +
            dir.filePath(QStringLiteral("step.png")).toUtf8() + R"("}, {"press": 11}, {"press": 3}]})");
    // Closing writes the buffer out; the panel would otherwise find an empty or partial scenario.
    f.close();
    QProcess p;
    p.start(hostBinary(),
            {QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE), QStringLiteral("--headless"),
             QStringLiteral("--scenario"), scenario, QStringLiteral("--dump"), dir.filePath(QStringLiteral("d.json")),
             QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("end.png"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Taken before key 11 is pressed, so it shows the help while still open.
    EXPECT_TRUE(QImage(dir.filePath(QStringLiteral("step.png"))).size() == QSize(1280, 1024));
    EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("end.png"))).isNull());
    QFile d(dir.filePath(QStringLiteral("d.json")));
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    // A damaged dump parses to an empty object, so each member below is then reported as missing.
    const QJsonObject dump = QJsonDocument::fromJson(d.readAll()).object();
    for (const char* member :
         {"state", "module", "control", "children", "footer", "smsmail", "hmi", "errors", "messages", "drawing"})
        EXPECT_TRUE(dump.contains(QLatin1String(member))) << member;
    EXPECT_EQ(dump["state"]["Fehlerart"].toInt(), 2);
    // Key 11 closed the help: the scenario ended there, so key 3 was never pressed.
    EXPECT_EQ(dump["state"]["Modus"].toInt(), 4);
    EXPECT_EQ(dump["hmi"]["keyOperations"].toArray(), QJsonArray{1111});
    EXPECT_EQ(dump["footer"].toArray().size(), 11);
    EXPECT_TRUE(dump["children"]["Senden(2)"].isObject());
    EXPECT_TRUE(dump["children"]["TextAusgabe(1)"]["text"].isString());
    EXPECT_EQ(dump["smsmail"]["HilfeFehler"].toInt(), 10003);
    // The message of notification key 2 is the last write of the run: neither the timer nor the
    // exit key writes a variable after it.
    const QJsonArray writes = dump["hmi"]["writes"].toArray();
    EXPECT_EQ(writes.last()["value"].toString(),
              QStringLiteral("21|Warning:3 Warning 3: Extraction filter nearly full"));
    EXPECT_GT(dump["drawing"].toArray().size(), 40);
    EXPECT_TRUE(p.readAllStandardOutput().contains("key operation: 1111"));
}

TEST(HeadlessMode, badScenarioExitsWithTwoAndNamesTheProblem)
{
    QTemporaryDir dir;
    const QString scenario = dir.filePath(QStringLiteral("bad.json"));
    QFile f(scenario);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first step is valid, so the message has to name step 2: steps are counted from one.
    f.write(R"({"steps": [{"press": 3}, {"jump": 1}]})");
    f.close();
    QProcess p;
    p.start(hostBinary(), {QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE), QStringLiteral("--headless"),
                           QStringLiteral("--scenario"), scenario});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("step 2: unknown step \"jump\""));
    // A finished QProcess can be started again; the second run checks the command line in place of
    // the scenario.
    p.start(hostBinary(), {QStringLiteral("--headless"), QStringLiteral("--frobnicate")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Unknown option 'frobnicate'."));
}

TEST(HeadlessMode, aScreenshotThatCannotBeWrittenExitsWithOne)
{
    QTemporaryDir dir;
    // A plain file in the folder's place fails even for a privileged user, whom missing write
    // permission would not stop.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString scenario = dir.filePath(QStringLiteral("s.json"));
    QFile f(scenario);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A folder below a plain file cannot be made.
    f.write(R"({"steps": [{"screenshot": ")" + dir.filePath(QStringLiteral("file/shot.png")).toUtf8() +
            R"("}, {"press": 3}]})");
    f.close();
    QProcess p;
    p.start(hostBinary(), {QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE), QStringLiteral("--headless"),
                           QStringLiteral("--scenario"), scenario});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Exit code 1 stands for output that could not be written, 2 for a scenario or option that
    // could not be understood.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot write screenshot"));
}

}  // namespace
}  // namespace tavro::panel

namespace tavro::panel {
namespace {

// What a help screen loads is what its topic shows: Qt Multimedia and its back end for a video,
// the web engine for a page, neither for a text. The dynamic loader names every library it
// opens.
struct LoadCase {
    const char* name;
    const char* fault;
    // Covers both Qt Multimedia and GStreamer, which are expected together or not at all.
    bool mediaBackEnd;
    bool webEngine;
};

class HelpScreenLoads : public ::testing::TestWithParam<LoadCase> {};

// Each topic needs a new process, because a library once loaded by the test program would stay and
// spoil the next case.
TEST_P(HelpScreenLoads, onlyWhatItsTopicShows)
{
    const LoadCase& c = GetParam();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes the glibc loader write each library it handles to standard error, including plugins
    // opened at run time. It is added to the inherited environment, which the panel still needs.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVRO_PANEL_BINARY),
            {QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE), QStringLiteral("--headless"),
             QStringLiteral("--set"), QStringLiteral("Ch-1.intern<.hilfe_fehler>=%1").arg(QLatin1String(c.fault))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString loaded = QString::fromLocal8Bit(p.readAllStandardError());
    // Compared with a flag instead of just expected, so a library that is loaded without need
    // fails as surely as one that is missing. The names are beginnings, so version endings do not
    // matter.
    EXPECT_EQ(loaded.contains(QStringLiteral("libQt6Multimedia")), c.mediaBackEnd);
    EXPECT_EQ(loaded.contains(QStringLiteral("libgst")), c.mediaBackEnd);
    EXPECT_EQ(loaded.contains(QStringLiteral("libQt6WebEngine")), c.webEngine);
}

INSTANTIATE_TEST_SUITE_P(Topics, HelpScreenLoads,
                         ::testing::Values(LoadCase{"textWarning", "10003", false, false},
                                           LoadCase{"alarmWithVideo", "7", true, false},
                                           LoadCase{"alarmWithPage", "12", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::panel
