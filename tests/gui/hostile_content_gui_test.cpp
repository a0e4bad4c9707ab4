// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Hostile content on the Qt widgets, offscreen, in a copy of the example installation: the
// giant picture, the video that cannot be opened, and the pages that try to leave the
// installation, open dialogs or never finish.
#include "tests/support/test_helpers.h"
#include "in_process_panel.h"
#include "installation_copy.h"
#include "module/help_diagnostics.h"
#include "module/key_press.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <limits>

namespace tavro::panel {
namespace {

using tavro::testing::PrintTo;

using testing::waitUntil;

// A copy of the example installation; writing a file of it fails the test when it cannot.
struct Installation : testing::InstallationCopy {
    void write(const QString& relative, const QByteArray& bytes) const
    {
        ASSERT_TRUE(InstallationCopy::write(relative, bytes)) << relative.toStdString();
    }
};

// The lines the browser logs as "tavro.web" while it lives: what it noted of the pages, as
// the operator reads it.
class PageLog {
public:
    PageLog()
    {
        lines_ = &lines;
        previous_ = qInstallMessageHandler(record);
    }
    ~PageLog()
    {
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    PageLog(const PageLog&) = delete;
    PageLog& operator=(const PageLog&) = delete;
    QStringList lines;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (lines_ && qstrcmp(context.category, "tavro.web") == 0)
            lines_->append(message);
        if (previous_)
            previous_(type, context, message);
    }
    static inline QStringList* lines_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
};

struct Screen {
    PageLog log;
    std::unique_ptr<testing::InProcessPanel> host;

    Screen(const Installation& installation, int fault)
    {
        host = std::make_unique<testing::InProcessPanel>(
            installation.dir.path(), std::vector<std::pair<QString, QString>>{
                                         {QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QString::number(fault)}});
        host->createHelp();
        host->help()->show();
        QCoreApplication::processEvents();
    }
    qt::MadeControls& made() { return host->help()->made(); }
    const HelpState& state() { return host->help()->control().help().state(); }
    // A footer key pressed as the operator presses it.
    bool press(int key) { return module::pressKey(made(), {hmi::PanelKey::Target::Footer, key}); }
    const std::vector<hmi::ErrorLog::Report>& reports() { return host->platform().errors.reports(); }
    QImage image()
    {
        QCoreApplication::processEvents();
        return host->help()->grab().toImage();
    }
};

struct PictureCase {
    const char* name;
    QByteArray (*bytes)();
    bool shown;  // else failure 481 under BildAnzeigen
};

QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(TAVRO_FIXTURES "/pictures/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class GiantPicture : public ::testing::TestWithParam<PictureCase> {};

// Alarm 7's picture replaced: a picture too large to decode whole is shown at the size it is
// shown; one that cannot be decoded at all is reported, and the view is not a blank box.
TEST_P(GiantPicture, isShownAtItsSizeOrReported)
{
    const PictureCase c = GetParam();
    Installation installation;
    installation.write(QStringLiteral("Program/Help/M1/Alarms/Picture/7.jpg"), c.bytes());
    Screen s(installation, 7);
    s.press(2);
    ASSERT_EQ(s.state().Modus, View::Picture);
    QStringList procedures;
    for (const auto& r : s.reports())
        procedures << r.procedure + QStringLiteral(": ") + r.description;
    if (c.shown) {
        EXPECT_TRUE(procedures.isEmpty()) << procedures.join(u'\n').toStdString();
        // A square picture fills the band's height, centred: red left of the middle, blue right.
        const QImage image = s.image();
        const int middleY = image.height() / 2;
        EXPECT_EQ(QColor(image.pixel(image.width() / 2 - 100, middleY)).red() > 150, true);
        EXPECT_EQ(QColor(image.pixel(image.width() / 2 + 100, middleY)).blue() > 150, true);
    } else {
        ASSERT_EQ(s.reports().size(), 1u) << procedures.join(u'\n').toStdString();
        EXPECT_EQ(s.reports().front().number, 481);
        EXPECT_EQ(s.reports().front().procedure, QStringLiteral("BildAnzeigen"));
        EXPECT_TRUE(s.reports().front().description.contains(
            installation.path(QStringLiteral("Program/Help/M1/Alarms/Picture/7.jpg"))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GiantPicture,
    ::testing::Values(PictureCase{"jpegOf8000By8000", [] { return fixture("giant.jpg"); }, true},
                      // A JPEG start marker, then nothing a decoder can read.
                      PictureCase{"jpegMarkerThenGarbage",
                                  [] { return QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(1000, 'x'); }, false},
                      // A GIF whose screen is 65535 by 65535 pixels: no decoder reads it scaled.
                      PictureCase{"gifOf65535Squared",
                                  [] {
                                      return QByteArray::fromHex("474946383961ffffffff800000000000ffffff"
                                                                 "2c00000000ffffffff0002024401003b");
                                  },
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VideoThatCannotBeOpened, isReportedOnceAndItsKeyStaysDisabled)
{
    Installation installation;
    installation.write(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg"), QByteArray(4096, 'x'));
    Screen s(installation, 7);
    ASSERT_TRUE(waitUntil(15000, [&] { return !s.reports().empty(); }));
    waitUntil(1000, [] { return false; });
    ASSERT_EQ(s.reports().size(), 1u);
    EXPECT_EQ(s.reports().front().procedure, QStringLiteral("ActiveMovie_Error"));
    EXPECT_TRUE(s.reports().front().description.contains(QStringLiteral("7.mpg")));
    EXPECT_FALSE(s.state().VideoGeladen);
    EXPECT_FALSE(s.made().footer->keyEnabled(1));
}

// Alarm 12's page, replaced.
const QString pageFolder = QStringLiteral("Program/Help/M1/Alarms/English/");

// The pages tell the test what they learnt through an alert, which the browser notes:
// report('x') notes "alert answered: result x".
const QByteArray report = "<script>function report(what) { alert('result ' + what); }</script>";

QByteArray page(const QByteArray& body)
{
    return "<!DOCTYPE html><html><head><title>help</title></head><body>" + report + body + "</body></html>";
}

// A script that reads a URL and reports "LEAK ..." when it got content, else the given word.
QByteArray request(const char* url, const char* onFailure = "refused")
{
    return QByteArray("<script>var x = new XMLHttpRequest(); x.open('GET', '") + url +
           "'); x.onload = function () { report(x.status == 200 ? 'LEAK ' + x.responseText.slice(0, 20) : '" +
           onFailure + "'); }; x.onerror = function () { report('" + onFailure + "'); }; x.send();</script>";
}

// The process's peak resident memory so far, in kB.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// What the page reported, or empty.
QString title(Screen& s)
{
    const QString prefix = QStringLiteral("web page: alert answered: result ");
    for (const QString& note : s.log.lines)
        if (note.startsWith(prefix))
            return note.mid(prefix.size());
    return QString();
}

struct PageCase {
    const char* name;
    QByteArray html;
    const char* title;  // what the page's script learnt
    const char* refusal;  // a refusal the browser noted, or null where the engine refuses by itself
};

class PageThatReadsAFile : public ::testing::TestWithParam<PageCase> {};

// Pages try to read a file outside the installation, reach another scheme or leave the
// panel; none gets anything but the installation's own files.
TEST_P(PageThatReadsAFile, getsOnlyTheInstallationsFiles)
{
    const PageCase c = GetParam();
    Installation installation;
    installation.write(pageFolder + QStringLiteral("12.htm"), c.html);
    ASSERT_EQ(::symlink("/etc/passwd",
                        QFile::encodeName(installation.path(pageFolder + QStringLiteral("passwd.txt"))).constData()),
              0);
    Screen s(installation, 12);
    auto* browser = s.made().browser;
    ASSERT_TRUE(browser);
    const QString expected = QString::fromUtf8(c.title);
    waitUntil(20000, [&] { return title(s) == expected || title(s).startsWith(QLatin1String("LEAK")); });
    if (c.refusal)
        waitUntil(5000, [&] { return !s.log.lines.filter(QString::fromUtf8(c.refusal)).isEmpty(); });
    EXPECT_EQ(title(s), expected);
    if (c.refusal) {
        EXPECT_FALSE(s.log.lines.filter(QString::fromUtf8(c.refusal)).isEmpty())
            << s.log.lines.join(u'\n').toStdString();
    }
    EXPECT_TRUE(s.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageThatReadsAFile,
    ::testing::Values(
        PageCase{"requestForAFileUrl", page(request("file:///etc/passwd")), "refused", nullptr},
        PageCase{"fetchOfAFileUrl",
                 page("<script>fetch('file:///etc/passwd').then(r => r.text()).then(t => report('LEAK ' + t))"
                      ".catch(e => report('refused'));</script>"),
                 "refused", nullptr},
        PageCase{"imageFromAFileUrl",
                 page("<img src='file:///usr/share/pixmaps/debian-logo.png' onload=\"report('LEAK')\" "
                      "onerror=\"report('refused')\">"),
                 "refused", nullptr},
        PageCase{
            "frameOnAFileUrl",
            page(
                "<iframe src='file:///etc/passwd'></iframe><script>setTimeout(function () { var d = null;"
                " try { d = document.querySelector('iframe').contentDocument; } catch (e) {}"
                " report(d && d.body && d.body.innerText.indexOf('root:') >= 0 ? 'LEAK' : 'done'); }, 1500);</script>"),
            "done", nullptr},
        PageCase{"symbolicLinkOutOfTheInstallation", page(request("passwd.txt")), "refused",
                 "leads outside the installation"},
        PageCase{"dotsOutOfTheInstallation", page(request("../../../../../../../etc/passwd")), "refused", "etc/passwd"},
        PageCase{"anotherScheme", page(request("http://127.0.0.1:9/")), "refused", "http://127.0.0.1:9/"},
        PageCase{"popUp",
                 page("<script>var w = window.open('12.htm'); report(w ? 'LEAK window' : 'refused');</script>"),
                 "refused", nullptr},
        PageCase{"download",
                 page("<a id='a' href='door.png' download='door.png'>x</a><script>document.getElementById('a').click();"
                      " report('clicked');</script>"),
                 "clicked", "download refused"},
        // The installation's own files are found as the installation finds them.
        PageCase{"ownFileInAnyLetterCase",
                 page(request("DOOR.PNG", "missing").replace("'LEAK ' + x.responseText.slice(0, 20)", "'served'")),
                 "served", nullptr},
        // The installation's configuration is no part of a page, even from the same origin.
        PageCase{"requestForTheVariables", page(request("tavro://installation/variables.json")), "refused",
                 "variables.json is not a page, picture, style, script or medium"},
        PageCase{"requestForTheControlsIni", page(request("tavro://installation/Tavro/Tavro.ini")), "refused",
                 "Tavro.ini is not a page"},
        PageCase{"requestForTheProgramIni", page(request("tavro://installation/Parameter/Program.ini")), "refused",
                 "Program.ini is not a page"},
        PageCase{"requestForTheProjectFile", page(request("tavro://installation/Program/Kestrano.vws")), "refused",
                 "Kestrano.vws is not a page"},
        PageCase{"requestForTheDatabase", page(request("tavro://installation/Program/HelpText.mdb")), "refused",
                 "HelpText.mdb is not a page"},
        PageCase{"frameOnTheVariables",
                 page("<iframe src='tavro://installation/variables.json'></iframe><script>setTimeout(function () {"
                      " var d = document.querySelector('iframe').contentDocument;"
                      " var t = d && d.body ? d.body.innerText : '';"
                      " report(t.indexOf('hilfe') >= 0 ? 'LEAK ' + t.slice(0, 20) : 'done'); }, 1500);</script>"),
                 "done", "variables.json is not a page"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DialogCase {
    const char* name;
    const char* script;
    const char* title;
    const char* logged;
};

class PageDialogs : public ::testing::TestWithParam<DialogCase> {};

// No dialog blocks the panel: each is logged and answered as cancelled, and the page goes on.
TEST_P(PageDialogs, areLoggedAndAnsweredAsCancelled)
{
    const DialogCase c = GetParam();
    Installation installation;
    installation.write(pageFolder + QStringLiteral("12.htm"), page(QByteArray("<script>") + c.script + "</script>"));
    Screen s(installation, 12);
    const QString expected = QString::fromUtf8(c.title);
    ASSERT_TRUE(waitUntil(20000, [&] { return title(s) == expected; })) << title(s).toStdString();
    EXPECT_TRUE(waitUntil(5000, [&] { return s.made().browser->loaded(); }));
    EXPECT_EQ(s.log.lines.filter(QString::fromUtf8(c.logged)).size(), 1) << s.log.lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PageDialogs,
                         ::testing::Values(DialogCase{"alert", "alert('Door open'); report('after alert');",
                                                      "after alert", "alert answered: Door open"},
                                           DialogCase{"confirm", "report('confirm ' + confirm('Restart?'));",
                                                      "confirm false", "confirm answered as cancelled: Restart?"},
                                           DialogCase{"prompt", "report('prompt ' + prompt('Code?', '1234'));",
                                                      "prompt null", "prompt answered as cancelled: Code?"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnfinishedCase {
    const char* name;
    const char* body;
    const char* noted;
};

class PageThatDoesNotFinish : public ::testing::TestWithParam<UnfinishedCase> {};

// Through the host, headless: the page is waited for, the help stays usable and the host
// exits, whether the page points at a FIFO of the installation or never ends its script.
TEST_P(PageThatDoesNotFinish, leavesTheHelpUsableAndTheHostAbleToExit)
{
    const UnfinishedCase c = GetParam();
    Installation installation;
    installation.write(pageFolder + QStringLiteral("12.htm"), page(c.body));
    for (const char* fifo : {"pipe.htm", "pipe.png", "pipe.js"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(installation.path(pageFolder + QLatin1String(fifo))).constData(), 0600),
                  0);
    const QString dump = installation.path(QStringLiteral("dump.json"));
    QProcess p;
    p.start(QStringLiteral(TAVRO_PANEL_BINARY),
            {QStringLiteral("--root"), installation.dir.path(), QStringLiteral("--headless"), QStringLiteral("--set"),
             QStringLiteral("Ch-1.intern<.hilfe_fehler>=12"), QStringLiteral("--dump"), dump});
    ASSERT_TRUE(p.waitForFinished(90000)) << "the host did not exit";
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8(c.noted))) << errors.toStdString();
    QFile d(dump);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    const QJsonObject state = QJsonDocument::fromJson(d.readAll()).object()[QStringLiteral("state")].toObject();
    EXPECT_FALSE(state[QStringLiteral("BrowserLaedt")].toBool());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageThatDoesNotFinish,
    ::testing::Values(
        UnfinishedCase{"frameOnAFifo", "<iframe src='pipe.htm'></iframe>", "pipe.htm is not a regular file"},
        UnfinishedCase{"imageFromAFifo", "<img src='pipe.png'>", "pipe.png is not a regular file"},
        UnfinishedCase{"scriptFromAFifo", "<script src='pipe.js'></script>", "pipe.js is not a regular file"},
        UnfinishedCase{"endlessScript", "<script>for (;;) {}</script>", "has not finished loading"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a page says goes into the log as one line of visible characters: no forged line, no
// terminal escape code, whether it comes as an alert, a console line or a refused request.
TEST(PageTexts, areLoggedWithTheirControlCharactersEscaped)
{
    Installation installation;
    installation.write(pageFolder + QStringLiteral("12.htm"),
                       page("<script>var forged = '\\x1b[31mred\\r\\nweb page: forged\\u202e';"
                            " console.log('console ' + forged); alert('alert ' + forged);"
                            " fetch('http://127.0.0.1:9/request' + forged).catch(function () {});"
                            " report('done');</script>"));
    QLoggingCategory::setFilterRules(QStringLiteral("tavro.web.debug=true"));
    Screen s(installation, 12);
    ASSERT_TRUE(waitUntil(20000, [&] { return title(s) == QLatin1String("done"); })) << title(s).toStdString();
    waitUntil(3000, [&] { return !s.log.lines.filter(QStringLiteral("console info")).isEmpty(); });
    QLoggingCategory::setFilterRules(QString());
    // The engine itself turns the alert's CR LF into LF.
    for (const char* said :
         {"console info: console \\x1b[31mred\\r\\nweb page: forged\\u202e",
          "alert answered: alert \\x1b[31mred\\nweb page: forged\\u202e", "127.0.0.1:9/request%1B[31mred"})
        EXPECT_EQ(s.log.lines.filter(QString::fromUtf8(said)).size(), 1) << said << "\n"
                                                                         << s.log.lines.join(u'\n').toStdString();
    // Only the engine's own start-up diagnostics come in several lines.
    for (const QString& line : s.log.lines.filter(QRegularExpression(QStringLiteral("^web page"))))
        for (const QChar c : line)
            ASSERT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x202E) << line.toStdString();
}

// A page that is refused ten thousand times costs a count, and the log holds the first of
// them and one line that says the rest is not logged.
TEST(PageRefusals, areCountedAndTheirLogIsBounded)
{
    Installation installation;
    installation.write(pageFolder + QStringLiteral("12.htm"),
                       page("<script>var n = 0; function more() { for (var i = 0; i < 500; ++i, ++n)"
                            " fetch('http://127.0.0.1:9/' + n).catch(function () {});"
                            " if (n < 10000) setTimeout(more, 0); } more();</script>"));
    Screen s(installation, 12);
    ASSERT_TRUE(waitUntil(60000, [&] { return s.made().browser->notes() >= 10000; })) << s.made().browser->notes();
    EXPECT_EQ(s.log.lines.size(), qt::QtWebBrowser::linesLoggedPerPage + 1);
    EXPECT_EQ(s.log.lines.filter(QStringLiteral("the rest is not logged")).size(), 1);
}

// The headless wait for a page that has painted already, before the wait began: it ends as
// soon as the page is still, and says the page is ready.
TEST(PageWait, endsForAPageThatPaintedBeforeTheWait)
{
    Installation installation;
    installation.write(pageFolder + QStringLiteral("12.htm"), page("<h1>Door open</h1>"));
    Screen s(installation, 12);
    ASSERT_TRUE(waitUntil(20000, [&] { return s.made().browser->loaded(); }));
    // Everything the page paints is painted by now.
    waitUntil(3000, [] { return false; });
    constexpr int limit = 15000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(module::waitForPage(s.made(), limit));
    EXPECT_LT(clock.elapsed(), limit) << "the wait ran into its limit";
}

// A picture of one colour, large enough that the engine decodes it apart from the page's frames.
QByteArray greenPicture()
{
    QImage picture(3000, 2000, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

struct PaintedCase {
    const char* name;
    QByteArray body;
    QColor atThePoint;  // of the page at (300, 200) once it is waited for
    bool saidPainted;  // else it is taken once it has kept still
};

class PagePainted : public ::testing::TestWithParam<PaintedCase> {};

// The headless wait ends once the frame that shows what the page loaded is on the screen, its
// pictures in frames too; a page that covers the view's corner in the colour of the mark it is
// asked for is taken once it has kept still.
TEST_P(PagePainted, isWaitedForUntilItsLoadedPicturesAreOnTheScreen)
{
    const PaintedCase c = GetParam();
    Installation installation;
    installation.write(pageFolder + QStringLiteral("green.png"), greenPicture());
    installation.write(pageFolder + QStringLiteral("12.htm"),
                       "<!DOCTYPE html><html><head><style>body { margin: 0; background: #0000c0 }"
                       " img, iframe { position: absolute; left: 100px; top: 100px; width: 400px; height: 300px;"
                       " border: 0 }</style></head><body>" +
                           c.body + "</body></html>");
    Screen s(installation, 12);
    EXPECT_TRUE(module::waitForPage(s.made(), 20000));
    EXPECT_EQ(s.made().browser->settled(std::numeric_limits<int>::max()), c.saidPainted);
    const QImage shown = s.made().browser->placedWidget()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(300, 200)), c.atThePoint);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagePainted,
    ::testing::Values(PaintedCase{"picture", "<img src='green.png'>", QColor(0, 160, 0), true},
                      PaintedCase{"pictureInAFrame",
                                  "<iframe srcdoc=\"<body style='margin: 0'><img src='green.png' width='400' "
                                  "height='300'></body>\"></iframe>",
                                  QColor(0, 160, 0), true},
                      PaintedCase{"cornerInTheColourOfTheMark",
                                  "<div style='position: fixed; left: 0; top: 0; width: 10px; height: 10px;"
                                  " background: #fe01fd'></div>",
                                  QColor(0, 0, 0xc0), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Sixty frames on a file of 63 MB: each request streams its file, so the panel holds none of
// them whole.
TEST(LargePageFiles, areStreamedNotHeldWhole)
{
    Installation installation;
    QFile big(installation.path(pageFolder + QStringLiteral("big.mp4")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(qint64(63) << 20));
    big.close();
    QByteArray frames;
    for (int i = 0; i < 60; ++i)
        frames += "<iframe src='big.mp4?" + QByteArray::number(i) + "'></iframe>";
    installation.write(pageFolder + QStringLiteral("12.htm"), page(frames));
    const qint64 before = peakMemoryKb();
    Screen s(installation, 12);
    ASSERT_TRUE(waitUntil(60000, [&] { return s.made().browser->loaded(); }));
    waitUntil(2000, [] { return false; });
    // Holding every file whole takes 60 times 63 MB.
    EXPECT_LT(peakMemoryKb() - before, 1000 * 1024) << "peak memory grew by " << (peakMemoryKb() - before) << " kB";
}

}  // namespace
}  // namespace tavro::panel
