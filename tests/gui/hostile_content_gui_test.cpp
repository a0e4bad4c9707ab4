// Hostile content on the Qt widgets, offscreen, in a copy of the example installation: the
// giant picture, the video that cannot be opened, and the pages that try to leave the
// installation, open dialogs or never finish.
#include "tavro/panel/panel_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

namespace tavro::panel {
namespace {

bool waitUntil(int ms, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// A copy of the example installation that a test may change.
struct Installation {
    QTemporaryDir dir;
    Installation()
    {
        const QDir from(QStringLiteral(TAVRO_EXAMPLE));
        QDirIterator it(from.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = dir.filePath(from.relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

struct Screen {
    std::unique_ptr<PanelHost> host;

    Screen(const Installation& installation, int fault)
    {
        HostOptions o;
        o.root = installation.dir.path();
        o.headless = true;
        o.sets = {{QStringLiteral("Ch-1.intern<.hilfe_fehler>"), QString::number(fault)}};
        host = std::make_unique<PanelHost>(o);
        host->platform().errors.setEcho(false);
        host->createHelp();
        host->help()->show();
        QCoreApplication::processEvents();
    }
    qt::MadeControls& made() { return host->help()->made(); }
    const HelpState& state() { return host->help()->control().help().state(); }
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
    s.made().footer->press(2);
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
        EXPECT_TRUE(s.reports().front().description.contains(installation.path(QStringLiteral("Program/Help/M1/Alarms/Picture/7.jpg"))));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GiantPicture,
    ::testing::Values(PictureCase{"jpegOf8000By8000", [] { return fixture("giant.jpg"); }, true},
                      // A JPEG start marker, then nothing a decoder can read.
                      PictureCase{"jpegMarkerThenGarbage", [] { return QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(1000, 'x'); }, false},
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

}  // namespace
}  // namespace tavro::panel
