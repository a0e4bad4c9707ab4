// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Registry files in the text format of registry exports.
#include "platform/registry/registry_file.h"
#include "tavro/class_registry.h"
#include "tavro/tavro.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace tavro::registry;

namespace {

// Parses registry text, edits it in memory, saves and loads it, and compares the outcome as text,
// then looks up classes through a saved file. The sample below holds a comment, an escaped default
// value, a number and a hex value continued over two lines. It is the baseline for the round
// trips: after a parse, or after an edit that is undone, the text must equal it byte for byte. The
// last test is separate and builds a small folder tree on disk to tell files built in place from
// files installed or built elsewhere.
const QByteArray otherTools = "Windows Registry Editor Version 5.00\n"
                              "\n"
                              "; written by another tool\n"
                              "[HKEY_CLASSES_ROOT\\Other.Thing]\n"
                              "@=\"Other \\\"quoted\\\" C:\\\\path\"\n"
                              "\"Flags\"=dword:0000002a\n"
                              "\"Blob\"=hex:01,02,\\\n"
                              "  03\n"
                              "\n";

// Gives an empty array when the file can't be opened, so a save that wrote nothing shows up as a
// difference from the expected text.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RegistryFile, keepsWhatOtherToolsWroteAndReadsTextsBack)
{
    QString problem;
    auto file = RegistryFile::parse(otherTools, QStringLiteral("t.reg"), &problem);
    ASSERT_TRUE(file) << problem.toStdString();
    EXPECT_EQ(file->string(QStringLiteral("hkey_classes_root\\other.thing"), QString()),
              QStringLiteral("Other \"quoted\" C:\\path"));
    // The value exists but is a dword, so reading it as a string gives nothing rather than a
    // converted number.
    EXPECT_FALSE(file->string(QStringLiteral("HKEY_CLASSES_ROOT\\Other.Thing"), QStringLiteral("Flags")));
    EXPECT_EQ(file->text(), otherTools);
}

TEST(RegistryFile, settingTwiceLeavesOneValueAndRemovingKeepsTheRest)
{
    auto file = RegistryFile::parse(otherTools, QStringLiteral("t.reg"), nullptr);
    ASSERT_TRUE(file);
    const QString key = QStringLiteral("HKEY_CLASSES_ROOT\\Tavro.Help\\CLSID");
    file->setString(key, QString(), QStringLiteral("{A}"));
    // The same key in another case must reach the value set above and replace it, so {B} is read
    // back under the first spelling.
    file->setString(key.toLower(), QString(), QStringLiteral("{B}"));
    EXPECT_EQ(file->text().count("Tavro.Help"), 1);
    EXPECT_EQ(file->string(key, QString()), QStringLiteral("{B}"));
    // The value has to go first, since the key is removed only when it is empty. After both steps
    // no trace may remain, not even a blank line, or the comparison with the sample fails.
    file->removeValue(key, QString());
    EXPECT_TRUE(file->removeKeyIfEmpty(key));
    EXPECT_EQ(file->text(), otherTools);
    // A key with a key below it stays.
    file->addKey(QStringLiteral("HKEY_CLASSES_ROOT\\Other.Thing\\Sub"));
    EXPECT_FALSE(file->removeKeyIfEmpty(QStringLiteral("HKEY_CLASSES_ROOT\\Other.Thing")));
}

TEST(RegistryFile, aDamagedFileIsRefusedWithItsLine)
{
    const struct {
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"REGEDIT4\n", "line 1"},
        {"Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", "line 2: a value before the first key"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\X\n", "line 2"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\X]\n\"a\"=\"b\n", "line 3"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\X]\n\"a\"=dword:12\n", "line 3"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\X]\n@=\"1\"\n@=\"2\"\n", "line 4"},
        {"Windows Registry Editor Version 5.00\n[Software\\X]\n", "not a registry key"},
    };
    for (const auto& c : cases) {
        QString problem;
        EXPECT_FALSE(RegistryFile::parse(c.text, QStringLiteral("bad.reg"), &problem)) << c.reason;
        // The name handed to the parser has to appear in the message too, so that a user can tell
        // which file is damaged.
        EXPECT_TRUE(problem.contains(QLatin1String("bad.reg"))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason))) << problem.toStdString();
    }
}

// Nobody writes to the FIFO: a reader that waited on it would hang the test.
TEST(RegistryFile, aFifoADeviceOrAFolderIsRefusedWithoutWaitingOnIt)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("classes.reg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Reading /dev/zero to its end would never finish, so the kind of file has to be found out
    // before its content is read. All three paths give the same message.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        QString problem;
        EXPECT_FALSE(RegistryFile::load(path, &problem)) << path.toStdString();
        EXPECT_EQ(problem, QStringLiteral("the registry file is not a regular file: %1").arg(path));
    }
    QString problem;
    // A path with nothing at it differs from the three above: loading succeeds and the registry
    // has no keys.
    const auto missing = RegistryFile::load(dir.filePath(QStringLiteral("missing.reg")), &problem);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->hasKey(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID")));
}

TEST(RegistryFile, savingReplacesTheFileWholeOrLeavesItAsItWas)
{
    QTemporaryDir dir;
    // The folder "sub" doesn't exist yet, so saving has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/classes.reg"));
    RegistryFile file;
    file.setString(QStringLiteral("HKEY_CLASSES_ROOT\\A"), QString(), QStringLiteral("1"));
    QString problem;
    ASSERT_TRUE(file.save(path, &problem)) << problem.toStdString();
    EXPECT_EQ(readAll(path), file.text());
    auto loaded = RegistryFile::load(path, &problem);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->text(), file.text());
    // A missing file is an empty registry.
    EXPECT_TRUE(RegistryFile::load(dir.filePath(QStringLiteral("none.reg")), &problem));
    // A folder where the file should be: the save fails and the folder stays.
    QDir().mkpath(dir.filePath(QStringLiteral("taken.reg")));
    EXPECT_FALSE(file.save(dir.filePath(QStringLiteral("taken.reg")), &problem));
    EXPECT_TRUE(problem.contains(QLatin1String("taken.reg")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.reg"))).isDir());
}

TEST(RegistryFile, lookupsSeeTheNamedFileOverTheSystemOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("classes.reg"));
    RegistryFile file;
    // Two linked entries: the program name leads to a class id, and the class id's own key names
    // the module. A lookup by name needs both, a lookup by class id just the second.
    file.setString(QStringLiteral("HKEY_CLASSES_ROOT\\Tavro.Help\\CLSID"), QString(),
                   QStringLiteral("{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}"));
    file.setString(QStringLiteral("HKEY_CLASSES_ROOT\\CLSID\\{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}\\InprocServer32"),
                   QString(), QStringLiteral("/opt/Tavro.so"));
    ASSERT_TRUE(file.save(path, nullptr));
    qputenv("TAVRO_REGISTRY", path.toLocal8Bit());
    const auto byProgId = tavro::com::findClass("Tavro.Help", nullptr);
    const auto byClsid = tavro::com::findClass("{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}", nullptr);
    const auto unknown = tavro::com::findClass("Tavro.Nothing", nullptr);
    // Unset before the first assertion: a failing ASSERT leaves the test at once, and the variable
    // would stay set for later tests in this process.
    qunsetenv("TAVRO_REGISTRY");
    ASSERT_TRUE(byProgId);
    EXPECT_EQ(byProgId->module, "/opt/Tavro.so");
    ASSERT_TRUE(byClsid);
    EXPECT_EQ(byClsid->clsid, tavro::com::CLSID_Help);
    EXPECT_FALSE(unknown);
}

TEST(RegistryLocation, aFileRunsAsBuiltOnlyInAFolderTheBuildTreeBuildsInto)
{
    QTemporaryDir dir;
    const QString build = dir.filePath(QStringLiteral("build"));
    // Creates an empty file along with its missing parent folders; opening it for writing is
    // enough.
    const auto make = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    };
    make(build + QStringLiteral("/CMakeCache.txt"));
    // A CMakeFiles folder marks a folder the build writes into. The stage folders below get none,
    // so files in them count as installed.
    for (const char* folder : {"apps/panel", "src", "consumer"})
        QDir().mkpath(build + u'/' + QLatin1String(folder) + QStringLiteral("/CMakeFiles"));
    // A cache file of its own makes "consumer" the root of another build tree, so its CMakeFiles
    // folder doesn't count for the outer one.
    make(build + QStringLiteral("/consumer/CMakeCache.txt"));
    for (const char* file : {"apps/panel/tavro-panel", "src/Tavro.so", "stage/bin/tavro-panel",
                             "stage/lib/tavro/Tavro.so", "consumer/tavro_consumer"})
        make(build + u'/' + QLatin1String(file));
    // A folder of another build, outside this one.
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere/CMakeFiles")));
    make(dir.filePath(QStringLiteral("elsewhere/tavro-panel")));
    QFile::link(build + QStringLiteral("/apps/panel/tavro-panel"), dir.filePath(QStringLiteral("linked-panel")));

    // A path needs an existing file as well as the right folder: "missing" would lie in
    // apps/panel, which qualifies, and still gives false, as does an empty path.
    const struct {
        QString file;
        bool asBuilt;
    } cases[] = {
        {build + QStringLiteral("/apps/panel/tavro-panel"), true},
        {build + QStringLiteral("/src/Tavro.so"), true},
        // Through a link from outside: its real path decides.
        {dir.filePath(QStringLiteral("linked-panel")), true},
        {build + QStringLiteral("/apps/panel/../panel/tavro-panel"), true},
        // Installed into the build tree.
        {build + QStringLiteral("/stage/bin/tavro-panel"), false},
        {build + QStringLiteral("/stage/lib/tavro/Tavro.so"), false},
        // Built by another project whose build tree lies inside this one.
        {build + QStringLiteral("/consumer/tavro_consumer"), false},
        {dir.filePath(QStringLiteral("elsewhere/tavro-panel")), false},
        {build + QStringLiteral("/apps/panel/missing"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(liesInBuildTree(c.file, build), c.asBuilt) << c.file.toStdString();
}

}  // namespace
