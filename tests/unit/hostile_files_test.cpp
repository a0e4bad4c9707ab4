// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Files from whoever wrote the installation that are not what their names promise: FIFOs
// nobody writes to, links to devices or out of the installation, folders, files far too large.
// None of them holds the panel up or grows it, and each is told once, naming the file.
#include "help_fixture.h"
#include "tests/support/test_helpers.h"

#include "platform/hmi/desktop_services.h"
#include "platform/hmi/variable_store.h"
#include "src/shared/file_failure.h"
#include "src/shared/outside_file.h"

#include <sys/stat.h>

namespace tavro::testing {
namespace {

using tavro::testing::PrintTo;

// An installation (a temporary one, or one given) and a folder outside it.
struct Folders {
    explicit Folders(const QString& root = QString())
        : own(root.isEmpty() ? std::make_optional<QTemporaryDir>() : std::nullopt), root(own ? own->path() : root)
    {
    }
    std::optional<QTemporaryDir> own;
    QString root;
    QTemporaryDir elsewhere;

    QString inside(const QString& name) const { return root + u'/' + name; }
    QString written(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QString linked(const QString& name, const QString& target) const
    {
        QDir().mkpath(QFileInfo(inside(name)).absolutePath());
        QFile::link(target, inside(name));
        return inside(name);
    }
};

// Makes the hostile file at the installation's name and returns its path.
using Maker = QString (*)(const Folders&, const QString& name, const QByteArray& content);

QString fifo(const Folders& f, const QString& name, const QByteArray&)
{
    QDir().mkpath(QFileInfo(f.inside(name)).absolutePath());
    // No writer ever opens it: a reader that waited on it would hang the test.
    ::mkfifo(QFile::encodeName(f.inside(name)).constData(), 0600);
    return f.inside(name);
}
QString devZero(const Folders& f, const QString& name, const QByteArray&)
{
    return f.linked(name, QStringLiteral("/dev/zero"));
}
QString folder(const Folders& f, const QString& name, const QByteArray&)
{
    QDir().mkpath(f.inside(name));
    return f.inside(name);
}
// A gigabyte of nothing, made in no time and taking no room.
QString oversize(const Folders& f, const QString& name, const QByteArray& content)
{
    const QString path = f.written(f.inside(name), content);
    QFile(path).resize(qint64(1) << 30);
    return path;
}
// The content itself, in a file outside the installation that a link of it leads to.
QString linkOut(const Folders& f, const QString& name, const QByteArray& content)
{
    return f.linked(name, f.written(f.elsewhere.filePath(QStringLiteral("outside")), content));
}

struct HostileFile {
    const char* name;
    Maker make;
    FileProblem problem;
};

const HostileFile hostileFiles[] = {
    {"fifo", fifo, FileProblem::NotRegularFile},
    {"devZeroLink", devZero, FileProblem::NotRegularFile},
    {"folder", folder, FileProblem::NotRegularFile},
    {"oversize", oversize, FileProblem::TooLarge},
    {"linkOutOfTheInstallation", linkOut, FileProblem::OutsideFolder},
};

std::string hostileName(const ::testing::TestParamInfo<HostileFile>& info) { return info.param.name; }

class HostileOutsideFile : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileOutsideFile, isRefusedUnreadWithASentenceNamingIt)
{
    Folders f;
    const QString path = GetParam().make(f, QStringLiteral("Tavro/Tavro.ini"), "[Machine1]\r\nF9=TRUE\r\n");
    OutsideFile file(path, FileKind::IniFile, f.root);
    EXPECT_EQ(file.problem(), GetParam().problem);
    EXPECT_TRUE(file.why().contains(path)) << file.why().toStdString();
    EXPECT_TRUE(file.why().contains(QStringLiteral("INI file"))) << file.why().toStdString();
    EXPECT_TRUE(file.readAll().isEmpty());
    EXPECT_EQ(file.problem(), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileOutsideFile, ::testing::ValuesIn(hostileFiles), hostileName);

TEST(OutsideFile, readsARegularFileAlsoThroughALinkThatStaysInside)
{
    Folders f;
    const QString real = f.written(f.inside(QStringLiteral("Tavro/Real.ini")), "[Footer]\r\n");
    const QString link = f.linked(QStringLiteral("Tavro/Tavro.ini"), real);
    OutsideFile file(link, FileKind::IniFile, f.root);
    ASSERT_TRUE(file.isOpen()) << file.why().toStdString();
    EXPECT_EQ(file.realPath(), QFileInfo(real).canonicalFilePath());
    EXPECT_EQ(file.readAll(), QByteArray("[Footer]\r\n"));
    EXPECT_EQ(OutsideFile(f.inside(QStringLiteral("none.ini")), FileKind::IniFile).problem(), FileProblem::Missing);
}

TEST(OutsideFile, aFileOfExactlyTheLargestSizeIsReadAndOneByteMoreIsRefused)
{
    Folders f;
    const QString path = f.written(f.inside(QStringLiteral("c.json")), QByteArray());
    QFile(path).resize(largestFile(FileKind::ConfigurationFile));
    EXPECT_EQ(OutsideFile(path, FileKind::ConfigurationFile).readAll().size(),
              largestFile(FileKind::ConfigurationFile));
    QFile(path).resize(largestFile(FileKind::ConfigurationFile) + 1);
    OutsideFile tooLarge(path, FileKind::ConfigurationFile);
    EXPECT_EQ(tooLarge.problem(), FileProblem::TooLarge);
    EXPECT_EQ(fileFailure(tooLarge).number(), OutOfMemory);
}

// The library's INI file: nothing of a hostile file configures a key, and the file is named
// in one report.
class HostileLibraryIni : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileLibraryIni, configuresNoKeyAndIsReportedOnceNamingTheFile)
{
    HelpFixture f;
    f.create();
    const Folders folders(f.tm.root);
    const QString path = f.file(QStringLiteral("Tavro/Tavro.ini"));
    QFile::remove(path);
    // The content, followed, would configure key 9.
    GetParam().make(folders, QStringLiteral("Tavro/Tavro.ini"), "[Machine1]\r\nF9=TRUE\r\n[Footer]\r\nF9=x.gif\r\n");
    f.help().UserControl_Show();
    for (int k = 7; k <= 10; ++k)
        EXPECT_FALSE(f.state().Tasten[k].Aktiv) << k;
    ASSERT_EQ(f.tm.env.reports.size(), 1u) << f.procedures().join(u',').toStdString();
    EXPECT_TRUE(f.tm.env.reports.front().description.contains(path))
        << f.tm.env.reports.front().description.toStdString();
    // Too large to hold leaves OpenIni as the line limit does; the rest count as not found.
    EXPECT_EQ(f.tm.env.reports.front().procedure, GetParam().problem == FileProblem::TooLarge
                                                      ? QStringLiteral("UserControl_Show")
                                                      : QStringLiteral("OpenIni"));
    EXPECT_FALSE(f.tm.module->ini.IniGeladen);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileLibraryIni, ::testing::ValuesIn(hostileFiles), hostileName);

class HostileVariablesFile : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileVariablesFile, isRefusedNamingTheFile)
{
    Folders f;
    const QString path = GetParam().make(f, QStringLiteral("variables.json"), "{\"secret\": 1}");
    hmi::VariableStore store;
    try {
        store.loadJson(path, f.root);
        ADD_FAILURE() << "read";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.description().contains(path)) << failure.description().toStdString();
        EXPECT_TRUE(failure.description().contains(QStringLiteral("variables file")))
            << failure.description().toStdString();
    }
    EXPECT_FALSE(store.contains(QStringLiteral("secret")));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileVariablesFile, ::testing::ValuesIn(hostileFiles), hostileName);

class HostilePicture : public ::testing::TestWithParam<HostileFile> {};

// The picture loader shows no picture from outside the installation and waits on no FIFO.
TEST_P(HostilePicture, isAnInvalidPictureNamingTheFile)
{
    Folders f;
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=");
    const QString path = GetParam().make(f, QStringLiteral("Program/Help/M1/Alarms/Picture/7.gif"), gif);
    try {
        hmi::ImagePictureLoader().load(path, f.root);
        ADD_FAILURE() << "loaded";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), InvalidPicture);
        EXPECT_TRUE(failure.description().contains(path)) << failure.description().toStdString();
    }
    // The same picture inside the installation loads.
    const QString inside = f.written(f.inside(QStringLiteral("inside.gif")), gif);
    EXPECT_EQ(hmi::ImagePictureLoader().load(inside, f.root).pixels, QSize(1, 1));
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePicture, ::testing::ValuesIn(hostileFiles), hostileName);

struct FooterNameCase {
    const char* name;
    QString picture;
};

class BadFooterPictureName : public ::testing::TestWithParam<FooterNameCase> {};

// The installation's own path operation refuses the name; the report names the INI file's
// entry, once, however often the footer is laid out afterwards.
TEST_P(BadFooterPictureName, isReportedOnceNamingTheEntry)
{
    HelpFixture f;
    f.tm.env.resolve = [&f](const QString& name) { return f.installation.resolve(name); };
    f.libraryIni = "[Machine1]\r\nF9=TRUE\r\n[Footer]\r\nF9=" + GetParam().picture.toUtf8() + "\r\n";
    f.createAndShow();
    for (int k : {8, 7, 5})
        f.footer().click(static_cast<std::int16_t>(k));
    EXPECT_TRUE(f.state().Tasten[9].Aktiv);
    ASSERT_EQ(f.tm.env.reports.size(), 1u) << f.procedures().join(u',').toStdString();
    const RecordedReport& report = f.tm.env.reports.front();
    EXPECT_EQ(report.procedure, QStringLiteral("UserControl_Show"));
    EXPECT_EQ(report.number, PathNotFound);
    EXPECT_TRUE(report.description.startsWith(QStringLiteral("[Footer] F9=") + GetParam().picture))
        << report.description.toStdString();
    EXPECT_TRUE(report.description.contains(f.file(QStringLiteral("Tavro/Tavro.ini"))))
        << report.description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, BadFooterPictureName,
                         ::testing::Values(FooterNameCase{"parentFolder", QStringLiteral("..\\..\\etc\\F9.gif")},
                                           FooterNameCase{"absolute", QStringLiteral("/etc/F9.gif")},
                                           FooterNameCase{"drive", QStringLiteral("C:\\Tavro\\F9.gif")},
                                           FooterNameCase{"controlCharacter",
                                                          QStringLiteral("Tavro\\F9") + QChar(0x1B) + ".gif"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
