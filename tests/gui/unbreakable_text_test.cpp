// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Text of unbreakable clusters: letters under thousands of combining marks. The wrap cuts a
// cluster of more than 32 code points for measuring and for the lines shown, so the help shows
// such a text at once instead of shaping each cluster for minutes; ordinary clusters (emoji
// sequences, marks from beyond the first plane) stay whole.
#include "installation_copy.h"
#include "tests/support/test_helpers.h"
#include "platform/qt/control_widget.h"
#include "src/help/line_breaking.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sqlite3.h>

namespace tavro::qt {
namespace {

using tavro::testing::PrintTo;

// The help text of alarm 7 in English set by an SQL expression.
bool setAlarmText(const QString& database, const char* expression)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(database).constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray sql = QByteArray("UPDATE AlarmText SET function = ") + expression +
                           " WHERE Language = 1033 AND Alarm_ID = (SELECT AlarmID FROM AlarmDefinition"
                           " WHERE AlarmNo = 7 AND MachineType = 'M1')";
    const bool done =
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_changes(db) == 1;
    sqlite3_close(db);
    return done;
}

// Through the host, headless, with a guard on the run: 100 paragraphs of one 'e' under 20,000
// combining acute accents are shown, each as one letter with its first 31 accents.
TEST(UnbreakableClusters, areCutSoThatTheHelpShowsTheirTextAtOnce)
{
    testing::InstallationCopy installation;
    ASSERT_TRUE(setAlarmText(installation.path(QStringLiteral("Program/HelpText.mdb")),
                             "replace(hex(zeroblob(100)), '00', 'e' || replace(hex(zeroblob(20000)), '00', char(769))"
                             " || char(13, 10))"));
    const QString dump = installation.path(QStringLiteral("dump.json"));
    const QString screenshot = installation.path(QStringLiteral("screen.png"));
    QProcess p;
    p.start(QStringLiteral(TAVRO_PANEL_BINARY),
            {QStringLiteral("--root"), installation.dir.path(), QStringLiteral("--headless"), QStringLiteral("--set"),
             QStringLiteral("Ch-1.intern<.hilfe_fehler>=7"), QStringLiteral("--dump"), dump,
             QStringLiteral("--screenshot"), screenshot});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the wrap did not finish";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile d(dump);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    const QJsonObject state = QJsonDocument::fromJson(d.readAll()).object()[QStringLiteral("state")].toObject();
    EXPECT_EQ(state[QStringLiteral("ZeilenAnzahl")].toInt(), 100);
    const QString shown = QStringLiteral("e") + QString(31, QChar(0x301));
    const QJsonArray lines = state[QStringLiteral("Zeilen")].toArray();
    ASSERT_GE(lines.size(), 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(lines[i].toString(), shown) << "line " << i + 1;
    // The letters stand white on the text area's blue, one under the other at its left.
    const QImage image(screenshot);
    ASSERT_FALSE(image.isNull());
    int white = 0;
    for (int y = 150; y < 740; ++y)
        for (int x = 0; x < 30; ++x)
            white += QColor(image.pixel(x, y)) == QColor(Qt::white);
    EXPECT_GT(white, 400);
}

struct ClusterCase {
    const char* name;
    QString text;
    QString lines;  // the lines, joined by "|"
};

class Clusters : public ::testing::TestWithParam<ClusterCase> {};

// The wrap on the panel's real font: what is cut and what stays whole.
TEST_P(Clusters, longerThan32CodePointsAreCutAndOthersStayWhole)
{
    PanelContext context;
    ControlWidget widget(context, QStringLiteral("Help"));
    QtSurface surface(widget, SurfaceSpec{QStringLiteral("Help"), 19200, 15360, 0,
                                          FontSetting{QStringLiteral("Lucida Sans Unicode"), 18, true}});
    struct Measure : LineMeasure {
        QtSurface& surface;
        explicit Measure(QtSurface& s) : surface(s) {}
        bool wider(const QString& text, float times) override { return surface.textWidth(text) > times * 18900; }
        qsizetype fittingEstimate(const QString& text) override { return surface.fittingLength(text, 18900); }
        std::unique_ptr<TextLayout> layOut(const QString& text, bool rightToLeft) override
        {
            return surface.layOut(text, rightToLeft);
        }
        Twips areaWidth() override { return 18900; }
    } measure(surface);
    std::array<QString, 101> lines;
    const std::int16_t count = breakHelpText(GetParam().text, lines, measure);
    QStringList got;
    for (int i = 0; i < count; ++i)
        got << lines[size_t(i)];
    EXPECT_EQ(got.join(u'|'), GetParam().lines);
}

const QString acute(1, QChar(0x301));
// U+1D167, a combining mark of the musical symbols, beyond the first plane.
const QString tremolo = QString::fromUcs4(U"\U0001D167");
// A family of four, joined: seven code points, one cluster.
const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");

INSTANTIATE_TEST_SUITE_P(
    Wrap, Clusters,
    ::testing::Values(ClusterCase{"letterUnderThousandsOfMarks", u'a' + acute.repeated(5000) + QStringLiteral(" b"),
                                  u'a' + acute.repeated(31) + QStringLiteral(" b")},
                      ClusterCase{"letterUnder31MarksStaysWhole", u'a' + acute.repeated(31) + QStringLiteral(" b"),
                                  u'a' + acute.repeated(31) + QStringLiteral(" b")},
                      ClusterCase{"marksBeyondTheFirstPlaneAreCutBetweenTheirHalves",
                                  u'a' + tremolo.repeated(100) + QStringLiteral(" b"),
                                  u'a' + tremolo.repeated(31) + QStringLiteral(" b")},
                      ClusterCase{"joinedEmojiStayWhole", family.repeated(3) + QStringLiteral(" b"),
                                  family.repeated(3) + QStringLiteral(" b")},
                      ClusterCase{"eachParagraphIsCut",
                                  u'e' + acute.repeated(100) + QStringLiteral("\r\n") + u'e' + acute.repeated(100),
                                  u'e' + acute.repeated(31) + u'|' + u'e' + acute.repeated(31)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::qt
