// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The comparison of two installations: a copy of the example with a few changes lists exactly
// those, one line each and the same on every run; identical copies list nothing; files count
// by their bytes, not their dates; and the atlas of a comparison renders the changed screens
// only, old and new side by side.
#include "installation_copy.h"
#include "tavro_check_run.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <set>

using tavro::testing::InstallationCopy;
using tavro::testing::runTool;
using tavro::testing::tavroCheck;
using tavro::testing::ToolRun;

namespace {

// Compares two trees by running the program: the example is the old side, and a new copy, changed
// by makeRelease or by a case's own function, is the new side. The printed text is compared whole,
// and the exit code is 3 when there are changes and 0 when there are none. makeRelease and
// releaseChanges belong together, and the atlas test derives its expected screens from the same
// three changes, so altering one means altering the others.
const QString example = QStringLiteral(TAVRO_EXAMPLE);

// A changed English text of alarm 7, a new picture for alarm 12 and its German page removed.
void makeRelease(const InstallationCopy& copy)
{
    // The row is chosen by Alarm_ID 1, which the report shows as alarm 7: the database key is not
    // the displayed number. The sentence is appended, so the old text stays in front of it.
    tavro::testing::runSql(copy.path(QStringLiteral("Program/HelpText.mdb")),
                           QStringLiteral("UPDATE AlarmText SET function = function || ' Call the service.' "
                                          "WHERE Alarm_ID = 1 AND Language = 1033"));
    // QFile::copy does not overwrite, so success also proves that alarm 12 had no such file before
    // and the report must call it added.
    ASSERT_TRUE(QFile::copy(copy.path(QStringLiteral("Program/Help/M1/Alarms/Picture/7.jpg")),
                            copy.path(QStringLiteral("Program/Help/M1/Alarms/Picture/12.jpg"))));
    ASSERT_TRUE(QFile::remove(copy.path(QStringLiteral("Program/Help/M1/Alarms/Deutsch/12.htm"))));
}

// The order is part of the expectation: alarm 7 before alarm 12, and for alarm 12 the picture
// before the page. Two spaces separate a change from its place.
const char* const releaseChanges =
    "M1 Alarms 7, English: changed text  Program/HelpText.mdb, AlarmText (Alarm_ID 1, Language 1033)\n"
    "M1 Alarms 12: added picture  Program/Help/M1/Alarms/Picture/12.jpg\n"
    "M1 Alarms 12, Deutsch: removed page  Program/Help/M1/Alarms/Deutsch/12.htm\n"
    "3 changes\n";

// Works on bytes, so encoding and line ends outside the replaced text stay as they are. The text
// must be present, or a case would compare an unchanged file; where it occurs more than once, each
// occurrence is replaced. The file is closed between reading and writing because an open QFile
// cannot be opened again.
void replaceIn(const QString& path, const QByteArray& before, const QByteArray& after)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    ASSERT_TRUE(bytes.contains(before)) << path.toStdString();
    bytes.replace(before, after);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The share of a picture's pixels between two columns that are not the background of its corner.
double drawnShare(const QImage& image, int from, int to)
{
    // The corner pixel sets the background. Column from is included and column to is not, and to
    // must be the larger, or the division has no area. In 800 columns of 600 rows, 144000
    // differing pixels of 480000 give 0.3.
    const QRgb background = image.pixel(0, 0);
    qint64 drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to; ++x)
            drawn += image.pixel(x, y) != background;
    return double(drawn) / (double(to - from) * image.height());
}

}  // namespace

TEST(InstallationCompare, listsExactlyTheChangedTextTheNewPictureAndTheRemovedPage)
{
    InstallationCopy release;
    makeRelease(release);
    // The order of the two paths gives the direction: what only the second one has is reported as
    // added.
    const QStringList arguments{QStringLiteral("--compare"), example, release.dir.path()};
    const ToolRun first = tavroCheck(arguments);
    EXPECT_EQ(first.exitCode, 3);
    EXPECT_EQ(first.out.toStdString(), releaseChanges);
    EXPECT_EQ(tavroCheck(arguments).out, first.out);
}

TEST(InstallationCompare, identicalCopiesListNothing)
{
    InstallationCopy copy;
    // The copy lies at another path, and that alone must not count as a change.
    const ToolRun run = tavroCheck({QStringLiteral("--compare"), example, copy.dir.path()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "no changes\n");
    // The panel program hands the comparison to tavro-check.
    const ToolRun viaPanel =
        runTool(QStringLiteral(TAVRO_PANEL_BINARY), {QStringLiteral("--compare"), example, copy.dir.path()});
    EXPECT_EQ(viaPanel.exitCode, 0);
    EXPECT_EQ(viaPanel.out, run.out);
}

TEST(InstallationCompare, namesEachKindOfChangeWithItsPlace)
{
    // A line is given without its line end and without the count, which the loop below appends.
    const struct {
        const char* change;
        std::function<void(const InstallationCopy&)> make;
        const char* line;  // empty: nothing changed
    } cases[] = {
        {"a changed INI key",
         [](const InstallationCopy& c) {
             // The file holds one backslash in Tavro\Machine_Service.gif, and the report prints it
             // doubled inside quotes, which takes four in the expected literal.
             replaceIn(c.path(QStringLiteral("Tavro/Tavro.ini")), "F9=Tavro\\Machine_Service.gif",
                       "F9=Tavro\\Machine_Step.gif");
         },
         "installation: changed INI key [Footer] F9  Tavro/Tavro.ini: \"Tavro\\\\Machine_Service.gif\" -> "
         "\"Tavro\\\\Machine_Step.gif\""},
        {"a removed topic",
         [](const InstallationCopy& c) {
             // Rows go from two tables, yet one line is expected: the removed topic stands for its
             // texts too. WarningID 1 is displayed as warning 3.
             tavro::testing::runSql(c.path(QStringLiteral("Program/HelpText.mdb")),
                                    QStringLiteral("DELETE FROM WarningText WHERE Warning_ID = 1; "
                                                   "DELETE FROM WarningDefinition WHERE WarningID = 1"));
         },
         "M1 Warnings 3: removed topic  Program/HelpText.mdb, WarningDefinition (WarningID 1)"},
        {"a changed caption",
         [](const InstallationCopy& c) {
             // A caption belongs to no topic, so its line starts with the language alone.
             tavro::testing::runSql(
                 c.path(QStringLiteral("Program/Kestrano.vws")),
                 QStringLiteral("UPDATE Texts SET Text = 'Nocken' WHERE TextKey = 'Tavro.15' AND Language = 1031"));
         },
         "Deutsch: changed caption Cam  Program/Kestrano.vws, Texts (TextKey Tavro.15, Language 1031): \"Nocke\" -> "
         "\"Nocken\""},
        {"a changed notification text",
         [](const InstallationCopy& c) {
             // Headings are keyed by the displayed number 7, unlike the alarm texts with their
             // Alarm_ID 1.
             tavro::testing::runSql(c.path(QStringLiteral("Program/Kestrano.vws")),
                                    QStringLiteral("UPDATE Texts SET Text = 'Alarm 7: Oil pressure too low' "
                                                   "WHERE TextKey = 'Alarms.M1.7' AND Language = 1033"));
         },
         "M1 Alarms 7, English: changed heading (the notification's fault text)  Program/Kestrano.vws, Texts "
         "(TextKey Alarms.M1.7, Language 1033): \"Alarm 7: Oil pressure low\" -> \"Alarm 7: Oil pressure too low\""},
        {"a video of the same size with one byte changed",
         [](const InstallationCopy& c) {
             QFile video(c.path(QStringLiteral("Program/Help/M1/Alarms/Video/7.mpg")));
             ASSERT_TRUE(video.open(QIODevice::ReadWrite));
             // peek() leaves the position where it is, so the write lands on the byte just read
             // and the size stays the same. XOR with 0x55 changes any value, for example 0x00 to
             // 0x55 and 0xFF to 0xAA.
             video.seek(video.size() / 2);
             const char byte = video.peek(1).at(0);
             video.write(QByteArray(1, static_cast<char>(byte ^ 0x55)));
         },
         "M1 Alarms 7: changed video  Program/Help/M1/Alarms/Video/7.mpg"},
        {"a key picture with a new date only",
         [](const InstallationCopy& c) {
             QFile picture(c.path(QStringLiteral("Standard/F_Exit_800.gif")));
             ASSERT_TRUE(picture.open(QIODevice::ReadWrite));
             // The file must be open for its time to be set. A whole day ahead makes the date
             // differ for certain while the bytes stay untouched.
             ASSERT_TRUE(picture.setFileTime(QDateTime::currentDateTime().addDays(1), QFile::FileModificationTime));
         },
         ""},
    };
    for (const auto& c : cases) {
        InstallationCopy copy;
        c.make(copy);
        const ToolRun run = tavroCheck({QStringLiteral("--compare"), example, copy.dir.path()});
        // An empty line stands for no change. The count line is singular here, "1 change", against
        // "3 changes" for the release.
        const std::string expected = *c.line ? std::string(c.line) + "\n1 change\n" : "no changes\n";
        EXPECT_EQ(run.out.toStdString(), expected) << c.change;
        EXPECT_EQ(run.exitCode, *c.line ? 3 : 0) << c.change;
    }
}

TEST(InstallationCompare, atlasRendersTheChangedScreensOnlyWithBothSides)
{
    InstallationCopy release;
    makeRelease(release);
    QTemporaryDir out;
    const ToolRun run = tavroCheck({QStringLiteral("--compare"), example, release.dir.path(), QStringLiteral("--atlas"),
                                    out.path(), QStringLiteral("--languages"), QStringLiteral("English,Deutsch"),
                                    QStringLiteral("--resolutions"), QStringLiteral("800")});
    EXPECT_EQ(run.exitCode, 3) << run.out.toStdString();

    // The changed text shows in English; the new picture in every language; the removed page in German.
    const std::set<QString> expected{QStringLiteral("M1_Alarms_7_English_800.png"),
                                     QStringLiteral("M1_Alarms_12_English_800.png"),
                                     QStringLiteral("M1_Alarms_12_Deutsch_800.png")};
    // entryList() does not descend, so this sees only the side-by-side pictures and not those
    // inside the old and new folders.
    std::set<QString> made;
    for (const QString& name : QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files))
        made.insert(name);
    EXPECT_EQ(made, expected);
    QFile indexFile(QDir(out.path()).filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(indexFile.open(QIODevice::ReadOnly));
    const QString index = QString::fromUtf8(indexFile.readAll());
    for (const QString& name : expected) {
        // The tag is matched only up to the file name, so further attributes may follow it.
        EXPECT_TRUE(index.contains(QStringLiteral("<img src=\"%1\"").arg(name))) << name.toStdString();
        // Both sides of 800 pixels each, with a margin around them.
        const QImage image(QDir(out.path()).filePath(name));
        // The width must lie between 1600 and 1700 pixels, leaving at most 100 for the margins.
        EXPECT_GE(image.width(), 2 * 800) << name.toStdString();
        EXPECT_LE(image.width(), 2 * 800 + 100) << name.toStdString();
        // A rendered screen on each side, not a sign that one is missing.
        EXPECT_GT(drawnShare(image, 0, image.width() / 2), 0.3) << name.toStdString();
        // The picture is split at half its width: at 1640 pixels, columns 0 to 819 are the old
        // side and 820 to 1639 the new one.
        EXPECT_GT(drawnShare(image, image.width() / 2, image.width()), 0.3) << name.toStdString();
    }
    // Each side is an atlas of its own, with the check's findings in its index.
    for (const char* side : {"old", "new"})
        EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(QLatin1String(side) + QStringLiteral("/index.html"))))
            << side;
}
