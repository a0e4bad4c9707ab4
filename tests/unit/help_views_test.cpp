// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The picture and video views, the browser's download event and the termination.
#include "help_fixture.h"

namespace tavro::testing {
namespace {

// The band of the geometry examples: heading at 600 with 900, footer 1500 high, on the full
// design screen, so the band starts at 1515 and is 12300 high.
void useExampleBand(HelpFixture& f)
{
    // 600 + 900 and one pixel of 15 twips give the band's start at 1515. The sizes have to be set
    // before the key click that places the picture or the video.
    f.heading().setTop(600);
    f.heading().setHeight(900);
    f.footer().setHeight(1500);
}

struct PictureCase {
    int width, height;  // pixels
    // The expected box in twips, whereas the picture's size above is in pixels.
    Twips left, top, boxWidth, boxHeight;
};

class PictureFit : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureFit, largestProportionalFitCentredInTheBand)
{
    const PictureCase& c = GetParam();
    HelpFixture f;
    const QString picture = f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Picture/7.jpg"), "p");
    // The file holds no real image; the environment supplies the size in pixels under the path
    // that writeFile returned.
    f.tm.env.pictures.insert(picture, QSize(c.width, c.height));
    f.createAndShow();
    useExampleBand(f);
    f.footer().click(2);
    auto& box = f.pictureBox();
    EXPECT_FLOAT_EQ(box.widthValue(), c.boxWidth);
    EXPECT_FLOAT_EQ(box.heightValue(), c.boxHeight);
    EXPECT_FLOAT_EQ(box.leftValue(), c.left);
    EXPECT_FLOAT_EQ(box.topValue(), c.top);
    EXPECT_TRUE(box.visibleValue());
    EXPECT_EQ(box.picture.file, picture);
    EXPECT_EQ(f.state().Modus, View::Picture);
}

// The side that meets the band first decides. 640x480 takes the full height, so the width is 12300
// * 4 / 3 = 16400 and the left edge (19200 - 16400) / 2 = 1400. 800x200 takes the full width, so
// the height is 4800 and the top 1515 + (12300 - 4800) / 2 = 5265. Small pictures are enlarged:
// 10x40 becomes 3075 by 12300.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureFit,
    ::testing::Values(PictureCase{640, 480, 1400, 1515, 16400, 12300}, PictureCase{800, 200, 0, 5265, 19200, 4800},
                      // 19200 wide and exactly as tall as the band: not reduced.
                      PictureCase{1280, 820, 0, 1515, 19200, 12300}, PictureCase{10, 40, 8062.5f, 1515, 3075, 12300}),
    [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

TEST(PictureView, pictureThatCannotBeLoadedIsReportedAndTheBoxKeepsItsProportions)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Picture/7.gif"), "not a picture");
    f.createAndShow();
    useExampleBand(f);
    // Clears what showing the page may have reported, so that the single entry expected below
    // comes from the click.
    f.tm.env.reports.clear();
    // The count is compared after the click: a picture that cannot be loaded gives a report but no
    // message.
    const auto messages = f.tm.env.messages.size();
    f.footer().click(2);
    EXPECT_EQ(f.procedures(), QStringList{"BildAnzeigen"});
    EXPECT_EQ(f.tm.env.messages.size(), messages);
    // The design box of 525 by 495 twips, fitted to the band with its own proportions.
    EXPECT_FLOAT_EQ(f.pictureBox().heightValue(), 12300);
    // The height limits the box, so the width follows from it: about 13045 twips, which is less
    // than the 19200 available.
    EXPECT_FLOAT_EQ(f.pictureBox().widthValue(), static_cast<Twips>(12300 * (525.0 / 495.0)));
    EXPECT_TRUE(f.pictureBox().visibleValue());
}

TEST(VideoView, videoAtNaturalSizeCentredInTheBand)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), "v");
    f.createAndShow();
    EXPECT_FLOAT_EQ(f.kit.video->leftValue(), 20000);  // off the screen until the video view
    useExampleBand(f);
    // Signals that the video has been opened, before the key asks for its view.
    f.kit.video->openComplete();
    f.footer().click(1);
    // The video is not scaled to the band. Left is (19200 - 5280) / 2 = 6960 and top is 1515 +
    // (12300 - 4320) / 2 = 5505.
    EXPECT_FLOAT_EQ(f.kit.video->widthValue(), 5280);
    EXPECT_FLOAT_EQ(f.kit.video->heightValue(), 4320);
    EXPECT_FLOAT_EQ(f.kit.video->leftValue(), 6960);
    EXPECT_FLOAT_EQ(f.kit.video->topValue(), 5505);
    EXPECT_TRUE(f.kit.video->visibleValue());
    // Playback starts with the play keys only.
    EXPECT_TRUE(f.log.matching(QStringLiteral("ActiveMovie.Run")).isEmpty());
    // Full screen playback stops the video first, then switches the mode, then runs it. Only the
    // last three entries are compared, so earlier calls to the control do not matter.
    f.footer().click(6);
    EXPECT_EQ(
        f.log.matching(QStringLiteral("ActiveMovie.")).mid(f.log.matching(QStringLiteral("ActiveMovie.")).size() - 3),
        (QStringList{"ActiveMovie.Stop=", "ActiveMovie.FullScreenMode=true", "ActiveMovie.Run="}));
    f.footer().click(8);
    EXPECT_EQ(f.log.lines.last(), QStringLiteral("ActiveMovie.Stop="));
}

TEST(Termination, whileThePageLoadsStopsAndQuitsTheBrowser)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/English/7.htm"), "<p/>");
    f.createAndShow();
    // downloadComplete() has not been fired, so the page still counts as loading and the browser
    // has to be stopped.
    f.help().UserControl_Terminate();
    EXPECT_EQ(f.log.matching(QStringLiteral("WebBrowser.Stop")).size(), 1);
    EXPECT_TRUE(f.kit.browser->quit);
    EXPECT_FALSE(f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->enabled());
}

TEST(Termination, afterDownloadCompleteLeavesTheBrowserAlone)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/English/7.htm"), "<p/>");
    f.createAndShow();
    // The event resets BrowserLaedt, the flag that decides whether termination stops the browser.
    f.kit.browser->downloadComplete();
    EXPECT_FALSE(f.state().BrowserLaedt);
    f.destroy();
    EXPECT_TRUE(f.log.matching(QStringLiteral("WebBrowser.Stop")).isEmpty());
}

TEST(Termination, releasesTheTopicRecordStopsTheVideoAndClosesTheSinkOnce)
{
    HelpFixture f;
    f.tm.writeFile(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), "v");
    f.createAndShow();
    // Without this variable the next tick of the timer fails and reports, which creates the error
    // sink.
    f.tm.env.variables.remove(QStringLiteral("ch1.t_zyk_linie<.mw_schritt_am>"));
    f.kit.timer(QStringLiteral("TimerWeiterSchalt"))->tick();  // one report opens the sink
    // An assertion, because the count of CloseMe calls below means nothing unless a sink exists.
    ASSERT_EQ(f.tm.env.sinksCreated, 1);
    f.help().UserControl_Terminate();
    EXPECT_FALSE(f.state().Datensatz);
    EXPECT_FALSE(f.state().Datenbank);
    EXPECT_EQ(f.log.matching(QStringLiteral("ActiveMovie.Stop")).size(), 1);
    EXPECT_EQ(f.tm.env.closeMeCalls, 1);
    // Termination can run several times for one control. The later runs find the record and the
    // sink already released and must neither close the sink again nor add a report.
    f.help().UserControl_Terminate();
    f.destroy();  // the host's termination, and the embedded control's
    EXPECT_EQ(f.tm.env.closeMeCalls, 1);
    EXPECT_EQ(f.tm.env.reports.size(), 1u);
}

TEST(Termination, materialChangeReleasesNothing)
{
    HelpFixture f;
    f.setFault(20001);
    f.createAndShow();
    // Under a material change the termination must pass without a report and without a call to the
    // video control.
    f.help().UserControl_Terminate();
    EXPECT_TRUE(f.tm.env.reports.empty());
    EXPECT_TRUE(f.log.matching(QStringLiteral("ActiveMovie.Stop")).isEmpty());
}

}  // namespace
}  // namespace tavro::testing
