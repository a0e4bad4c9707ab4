// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/desktop_services.h"
#include "platform/hmi/error_log.h"
#include "src/shared/failure.h"
#include "platform/hmi/installation.h"
#include "tests/support/call_log.h"
#include "tests/support/test_helpers.h"
#include "platform/hmi/profile_reader.h"
#include "platform/hmi/variable_store.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavro;
using namespace tavro::hmi;
using tavro::testing::failureOf;

namespace {

// Creates missing parent folders and replaces an existing file, which the variable store test
// relies on when it rewrites bad.json. The file is opened without text translation, so line ends
// reach the disk as given, and it is closed on return, before a reader opens it.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

}  // namespace

TEST(Installation, resolvesWindowsNamesWithoutRegardToCase)
{
    QTemporaryDir dir;
    write(dir.path() + "/Program/Help/M1/Alarms/Picture/17.gif", "x");
    Installation installation(dir.path());
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(installation.resolve("program\\help\\m1\\ALARMS\\Picture\\17.GIF"),
              dir.path() + "/Program/Help/M1/Alarms/Picture/17.gif");
    // A missing level is no failure: the rest of the name is kept as asked, with forward slashes.
    EXPECT_EQ(installation.resolve("Program/Missing/x.htm"), dir.path() + "/Program/Missing/x.htm");
    // An empty level stays in the path as a double slash.
    EXPECT_EQ(installation.resolve("Program\\Help\\M1\\Alarms\\\\17.htm"),
              dir.path() + "/Program/Help/M1/Alarms//17.htm");
}

// A reader that keeps each folder's listing finds every name where one that lists again finds it:
// the exact spelling before another one, a level in any case, and what does not exist as asked.
TEST(Installation, keptListingsResolveEveryNameAsFreshListings)
{
    QTemporaryDir dir;
    write(dir.path() + "/Program/Help/M1/Alarms/Picture/17.gif", "x");
    // On a file system that tells case apart this is a second file beside 17.gif, so an exact
    // match has to win over one that differs in case.
    write(dir.path() + "/Program/Help/M1/Alarms/Picture/17.GIF", "x");
    write(dir.path() + "/Program/Help/M1/Alarms/Video/7.mpg", "x");
    const Installation fresh(dir.path());
    Installation kept(dir.path());
    kept.keepFolderListings();
    // The names cover both exact spellings, a mixed one that matches neither, a missing file, a
    // missing folder, a file used as a folder and an empty level. Each is resolved twice, so that
    // the second answer can come from the kept listing.
    for (const char* name : {"Program\\Help\\M1\\Alarms\\Picture\\17.GIF", "Program\\Help\\M1\\Alarms\\Picture\\17.gif",
                             "program\\help\\m1\\alarms\\picture\\17.Gif", "PROGRAM\\HELP\\M1\\ALARMS\\VIDEO\\7.MPG",
                             "Program\\Help\\M1\\Alarms\\Video\\8.mpg", "Program\\Missing\\x.htm",
                             "Program\\Help\\M1\\Alarms\\Video\\7.mpg\\inside", "Program\\Help\\M1\\Alarms\\\\17.htm"})
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(kept.resolve(name), fresh.resolve(name)) << name;
}

// A topic whose language has no name asks for "Alarms//17.htm": the two separators read as
// one, so the page that lies in the kind's folder itself is found, as on the panel's platform.
TEST(Installation, anEmptyLevelFindsTheFileOneLevelUp)
{
    QTemporaryDir dir;
    write(dir.path() + "/Program/Help/M1/Alarms/17.htm", "<p>x</p>");
    Installation installation(dir.path());
    NormalFileQuery files;
    EXPECT_TRUE(files.isNormalFile(installation.resolve("Program\\Help\\M1\\Alarms\\\\17.htm")));
}

TEST(Installation, refusesNamesThatLeaveTheInstallation)
{
    QTemporaryDir dir;
    Installation installation(dir.path());
    // Absolute names, drive letters and parent steps are refused with either separator. The fourth
    // name goes two levels down and two up, which ends in the root itself, and is refused all the
    // same: parent steps are not offset against the levels before them.
    for (const char* name :
         {"/etc/passwd", "C:\\Kestrano\\x", "..\\secret", "Program\\Help\\..\\..\\x", "Program/../../x"})
        EXPECT_EQ(failureOf([&] { installation.resolve(name); }), PathNotFound) << name;
}

TEST(Installation, refusesNamesWithControlCharacters)
{
    QTemporaryDir dir;
    Installation installation(dir.path());
    // The folder M1 exists, so a name cut at the null character or stripped of its line end would
    // find a real folder instead of being refused.
    QDir(dir.path()).mkpath("Program/Help/M1");
    // The range includes the null character, the delete character 0x7F and 0x85 from the upper
    // control block, not just the codes below the blank.
    for (const QString& designation :
         {QStringLiteral("M1") + QChar(0) + QStringLiteral("x"), QStringLiteral("M\t1"), QStringLiteral("M1\r\n"),
          QStringLiteral("M") + QChar(0x7F), QStringLiteral("M") + QChar(0x85)}) {
        const QString name = QStringLiteral("Program\\Help\\") + designation + QStringLiteral("\\Alarms\\Video\\7.mpg");
        try {
            installation.resolve(name);
            // Without this line a name that resolves would pass unnoticed, as the checks in the
            // handler run only after a throw.
            ADD_FAILURE() << "resolved: " << name.toStdString();
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), PathNotFound);
            EXPECT_TRUE(f.description().contains(QStringLiteral("control character"))) << f.description().toStdString();
        }
    }
}

TEST(ProfileReader, behavesLikeTheWindowsReader)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/Program.ini";
    // Line feed, carriage return and the pair of both each end a line here. The section name
    // occurs twice, in different case, and "[Broken" lacks its bracket.
    write(file, "[Project]\nVWStudio = True \r\nQuoted=\"TRUE\"\r\nSingle='x'\rHalf=\"abc\nEq=a=b\nNoEquals\n"
                "Semi=a;b\n[Broken\nLong=" +
                    QByteArray(300, 'x') + "\n[project]\nVWStudio=FALSE\n[Other]\nKey=1\n");
    IniProfileReader reader;
    // The default of 255 blanks stands in for a prefilled buffer. The lambda also checks on each
    // read that the returned count equals the length of the text.
    const auto read = [&](const QString& section, const QString& key, const QString& def = QString(255, u' ')) {
        QString out;
        const int n = reader.read(section, key, def, out, 255, file, QString());
        EXPECT_EQ(n, out.size());
        return out;
    };
    // Section and key are trimmed and compared without regard to case, and the blanks around the
    // value are dropped. The first section of that name wins, so the later FALSE is not seen.
    EXPECT_EQ(read(" project ", "vwstudio "), QStringLiteral("True"));
    EXPECT_EQ(read("Project", "Quoted"), QStringLiteral("TRUE"));
    EXPECT_EQ(read("Project", "Single"), QStringLiteral("x"));
    // Quotes are removed only as a matching pair; a lone opening quote belongs to the value.
    EXPECT_EQ(read("Project", "Half"), QStringLiteral("\"abc"));
    // The first equals sign separates key and value, later ones are part of the value.
    EXPECT_EQ(read("Project", "Eq"), QStringLiteral("a=b"));
    EXPECT_EQ(read("Project", "NoEquals"), QString());
    EXPECT_EQ(read("Project", "Semi"), QStringLiteral("a;b"));
    // The buffer size of 255 includes the terminator, so 254 of the 300 characters are returned.
    // That the key is found under Project also shows that "[Broken" opens no section.
    EXPECT_EQ(read("Project", "Long").size(), 254);
    EXPECT_EQ(read("Other", "Key"), QStringLiteral("1"));
    EXPECT_EQ(read("Project", "Missing", "dflt"), QStringLiteral("dflt"));
    // A default made of blanks alone is trimmed to nothing, so a missing key gives an empty text.
    EXPECT_EQ(read("Project", "Missing"), QString());
    QString out;
    // A missing file is treated like a missing key: the blank default is returned with length 0.
    EXPECT_EQ(reader.read("Project", "VWStudio", QString(255, u' '), out, 255, dir.path() + "/none.ini", QString()), 0);
}

TEST(ProfileReader, aDefaultLosesItsTrailingBlanksAndKeepsItsLeadingOnes)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/Program.ini";
    write(file, "[Project]\r\nVWStudio=TRUE\r\n");
    IniProfileReader reader;
    const struct {
        const char* defaultValue;
        const char* expected;
    } cases[] = {{"  d  ", "  d"}, {"d", "d"}, {"  ", ""}, {"", ""}, {" a b ", " a b"}};
    // Each default is tried with the key missing from an existing file and with the file itself
    // missing; both have to trim alike.
    for (const auto& c : cases)
        for (const QString& path : {file, dir.path() + "/none.ini"}) {
            QString out;
            const int n =
                reader.read("Project", "Missing", QString::fromUtf8(c.defaultValue), out, 255, path, QString());
            EXPECT_EQ(out, QString::fromUtf8(c.expected)) << '"' << c.defaultValue << "\" in " << path.toStdString();
            EXPECT_EQ(n, out.size());
        }
}

TEST(ProfileReader, readsUtf16WithAByteOrderMark)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/Program.ini";
    // The byte order mark for little-endian UTF-16.
    QByteArray bytes("\xFF\xFE");
    // Each ASCII character becomes its own byte followed by a zero byte. The zero is appended as a
    // char because a string literal would end at it.
    for (char c : QByteArray("[Project]\nVWStudio=TRUE\n"))
        bytes += QByteArray(1, c) + '\0';
    write(file, bytes);
    QString out;
    // The count is in characters, 4 for TRUE, not in the 8 bytes they take in the file.
    EXPECT_EQ(IniProfileReader().read("Project", "VWStudio", QString(255, u' '), out, 255, file, QString()), 4);
    EXPECT_EQ(out, QStringLiteral("TRUE"));
}

TEST(VariableStore, seedsFromJsonAndMatchesNamesWithoutRegardToCase)
{
    QTemporaryDir dir;
    write(
        dir.path() + "/v.json",
        R"({"Ch-1.intern<.hilfe_fehler>": 17, "parameter<.maschinenbez_1>": "M1", "Ch-1.param_client<.arabisch>": false})");
    VariableStore store;
    store.loadJson(dir.path() + "/v.json");
    EXPECT_EQ(store.read("ch-1.INTERN<.hilfe_fehler>").toInt16(), 17);
    EXPECT_EQ(store.read("parameter<.maschinenbez_1>").toText(), QStringLiteral("M1"));
    EXPECT_EQ(failureOf([&] { store.read("Ch-1.unknown"); }), ItemNotFound);
    QStringList seen;
    // The watcher is registered after loading, so the seeded values do not appear in the list.
    store.watch([&](const QString& name, const Value& v) { seen << name + "=" + v.toText(); });
    StoreVariableService service(store);
    service.write("CH-1.intern<.hilfe_fehler>", Value("10001"));
    // The name was written as "CH-1", but the watcher receives the spelling the variable was
    // seeded with.
    EXPECT_EQ(seen, QStringList{QStringLiteral("Ch-1.intern<.hilfe_fehler>=10001")});
    // Values loaded from JSON do not count as control writes; only the one made through the
    // service does.
    EXPECT_EQ(store.controlWrites().size(), 1u);
    write(dir.path() + "/bad.json", "[1,2]");
    // An array is valid JSON, so this fails for its type and not for its syntax.
    EXPECT_EQ(failureOf([&] { store.loadJson(dir.path() + "/bad.json"); }), TypeMismatch);
    // The messages name the problem, not the parser's state.
    const auto message = [&](const QByteArray& json) {
        write(dir.path() + "/bad.json", json);
        try {
            store.loadJson(dir.path() + "/bad.json");
        } catch (const Failure& f) {
            return f.description();
        }
        return QString();
    };
    EXPECT_TRUE(message("[1,2]").startsWith("the variables file must hold an object"))
        << message("[1,2]").toStdString();
    EXPECT_TRUE(message("{\"a\": 1,").contains("is not JSON")) << message("{\"a\": 1,").toStdString();
    EXPECT_EQ(failureOf([&] { store.loadJson(dir.path() + "/none.json"); }), FileNotFound);
}

TEST(FileQuery, onlyVisibleRegularFilesCount)
{
    QTemporaryDir dir;
    write(dir.path() + "/a.htm", "x");
    write(dir.path() + "/.hidden.htm", "x");
    // A folder with a page's name shows that the ending alone does not make a file.
    QDir().mkpath(dir.path() + "/folder.htm");
    NormalFileQuery query;
    EXPECT_TRUE(query.isNormalFile(dir.path() + "/a.htm"));
    EXPECT_FALSE(query.isNormalFile(dir.path() + "/.hidden.htm"));
    EXPECT_FALSE(query.isNormalFile(dir.path() + "/folder.htm"));
    EXPECT_FALSE(query.isNormalFile(dir.path() + "/none.htm"));
    EXPECT_FALSE(query.isNormalFile(QString()));
}

TEST(ErrorLog, keepsEveryReportInOrder)
{
    ErrorLog log;
    LoggingErrorSink sink(log);
    double n = 6;
    QString d = "Overflow", s = "Tavro", p = "PosObjekt";
    sink.ErrMessage(n, d, s, p, true);
    // Closing the sink leaves the log's reports in place, since they are read afterwards.
    sink.CloseMe();
    // An assertion, because the lines below index the first report.
    ASSERT_EQ(log.reports().size(), 1u);
    EXPECT_EQ(log.reports()[0].procedure, QStringLiteral("PosObjekt"));
    // The last argument of ErrMessage ends up in this field.
    EXPECT_TRUE(log.reports()[0].first);
}
