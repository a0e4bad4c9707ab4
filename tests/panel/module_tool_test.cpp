// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-panel's module actions: the module's resources read from its file, and registration
// into the registry file TAVRO_REGISTRY names, else the build tree's own; and the host finding
// its control there.
#include "apps/panel/module_resources_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The -1 default stands for a run that gave no exit code of its own, so a check for 0, 1 or 2
// fails on it.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the panel binary to its end with exactly the given environment, nothing added. A process
// that cannot start or is still running after 60 seconds gives the default ToolRun with empty
// texts; the QProcess destructor then kills what still runs.
ToolRun run(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(TAVRO_PANEL_BINARY), arguments);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    // QProcess's exit code means nothing after a crash, so a crash is mapped to -1 and cannot pass
    // for an expected exit code 1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Adds TAVRO_REGISTRY to the inherited environment. An empty registry leaves the variable as the
// test process has it, it does not remove it; a test that needs it absent builds its environment
// and calls run itself.
ToolRun host(const QStringList& arguments, const QString& registry = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!registry.isEmpty())
        env.insert(QStringLiteral("TAVRO_REGISTRY"), registry);
    return run(arguments, env);
}

TEST(ModuleInfo, printsTheTypeLibraryInterfaceListsVersionAndBitmaps)
{
    const ToolRun r = host({QStringLiteral("--module-info"), QStringLiteral(TAVRO_MODULE)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each text is looked for on its own, so the order of the sections is not checked; the texts
    // with a line break in them also pin the GUIDs directly under their heading. Two pairs of
    // numbers must agree: a second GUID makes RCDATA 16 bytes longer (20 to 36), and the string
    // block 040704B0 is language 0x0407 with code page 0x04B0, which is 1200.
    for (const char* expected : {"TYPELIB 1",
                                 "uuid(5A345E68-3B06-11D4-8AFA-0020CB081F7A)",
                                 "version(7.1)",
                                 "lcid(0x409)",
                                 "[id(0x68030004), propput] HRESULT Start(",
                                 "typedef _SMSMail SMSMail___v0;",
                                 "RCDATA _IID_HELP (20 bytes)\n  {10F6D065-5119-4A89-9A7C-FA9B64B9A097}",
                                 "RCDATA _SRCIID_HELP (20 bytes)\n  {857CE240-FBC2-4E6E-B4DA-F3A00DA31B77}",
                                 "RCDATA _IID_SMSMAIL (36 bytes)\n  {9C4F733F-CF67-40A2-81C3-2B209800B9E1}\n  "
                                 "{7D6F4D48-AC0B-4A0A-9CDA-994587C0BFFE}",
                                 "RCDATA _SRCIID_SMSMAIL (36 bytes)\n  {F359E7C2-50EE-48D6-B96D-9F8115EB2D66}\n  "
                                 "{3E6B34A7-EA3F-463D-99D3-DB5F9401A807}",
                                 "file version 2.1.0.1, product version 2.1.0.1",
                                 "040704B0",
                                 "FileVersion = \"2.01.0001\"",
                                 "ProductName = \"Tavro\"",
                                 "OriginalFilename = \"Tavro.so\"",
                                 "OLESelfRegister = \"\"",
                                 "language 0x0407, code page 1200",
                                 "BITMAP 30000",
                                 "BITMAP 30001",
                                 "16 x 15 pixels, 24 bits"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(expected))) << expected;
}

TEST(ModuleInfo, aFileWithoutResourcesIsNamedAndExitsOne)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a module");
    // Closing flushes the text to disk, so the child process reads the content and not an empty
    // file.
    f.close();
    // Three ways to have no resources: a file that is no module at all, a real executable without
    // them, and a path where nothing exists. All must end in exit code 1 with the path in the
    // error text.
    for (const QString& file : {text, QStringLiteral(TAVRO_PANEL_BINARY), dir.filePath(QStringLiteral("missing.so"))}) {
        const ToolRun r = host({QStringLiteral("--module-info"), file});
        EXPECT_EQ(r.exitCode, 1) << file.toStdString();
        EXPECT_TRUE(r.err.contains(file)) << r.err.toStdString();
    }
    // A section cut short by a damaged file is refused, not read past its end.
    QFile module(QStringLiteral(TAVRO_MODULE));
    ASSERT_TRUE(module.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(QStringLiteral("cut.so"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Everything but the last 4096 bytes is copied, so the start of the file still looks like a
    // module and the reader has to notice the missing end itself.
    out.write(module.read(module.size() - 4096));
    out.close();
    QString problem;
    // The reader is called in this process, without the panel, so its result and its problem text
    // are checked directly.
    EXPECT_FALSE(tavro::panel::readModuleResources(cut, &problem));
    EXPECT_TRUE(problem.contains(cut)) << problem.toStdString();
}

// Nobody writes to the FIFO: a reader that waited on it would hang the test.
TEST(ModuleInfo, aFifoOrADeviceIsRefusedWithoutWaitingOnIt)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("Tavro.so"));
    // The FIFO carries a module's usual file name, so the refusal has to come from the kind of
    // file and not from its name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The two fail differently when read: opening a FIFO for reading blocks until a writer comes,
    // while /dev/zero delivers bytes without end. Either would run into the 60 second limit in run
    // and show as exit code -1.
    for (const QString& file : {fifo, QStringLiteral("/dev/zero")}) {
        const ToolRun r = host({QStringLiteral("--module-info"), file});
        EXPECT_EQ(r.exitCode, 1) << file.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("the module file is not a regular file: %1").arg(file)))
            << r.err.toStdString();
    }
}

TEST(ModuleRegistration, registerAndUnregisterChangeTheNamedRegistry)
{
    QTemporaryDir dir;
    const QString registry = dir.filePath(QStringLiteral("classes.reg"));
    const ToolRun added = host({QStringLiteral("--register")}, registry);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(registry));
    QFile f(registry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("[HKEY_CLASSES_ROOT\\Tavro.Help\\CLSID]"));
    // The same QFile is opened again below, and open fails on a file that is still open.
    f.close();
    const ToolRun removed = host({QStringLiteral("--unregister")}, registry);
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Unregistering keeps the file and leaves just its header line and an empty line; the exact
    // comparison catches any key left behind.
    EXPECT_EQ(f.readAll(), QByteArray("Windows Registry Editor Version 5.00\n\n"));
    // Two actions at once are a usage error.
    EXPECT_EQ(host({QStringLiteral("--register"), QStringLiteral("--unregister")}, registry).exitCode, 2);
}

// The three runs share one registry file and build on each other: not there yet, then registered,
// then edited to name a missing module. Their order cannot be changed.
TEST(ModuleRegistration, theHostMakesItsControlOnlyFromTheModuleTheRegistryNames)
{
    QTemporaryDir dir;
    const QString registry = dir.filePath(QStringLiteral("classes.reg"));
    // Inside this test the name hides the function run, so the processes are started through host.
    const QStringList run{QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE)};

    const ToolRun unregistered = host(run, registry);
    EXPECT_EQ(unregistered.exitCode, 1);
    EXPECT_TRUE(unregistered.err.contains(QStringLiteral("Tavro.Help is not registered in ") + registry))
        << unregistered.err.toStdString();

    ASSERT_EQ(host({QStringLiteral("--register")}, registry).exitCode, 0);
    const ToolRun registered = host(run, registry);
    EXPECT_EQ(registered.exitCode, 0) << registered.err.toStdString();

    // A registration that names a module file that is gone.
    QFile f(registry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const QString gone = dir.filePath(QStringLiteral("gone/Tavro.so"));
    // This relies on the registry holding the module path exactly as TAVRO_MODULE spells it. Were
    // it written differently, nothing would be replaced, the module would still load and the exit
    // code check below would fail.
    text.replace(QFile::encodeName(QStringLiteral(TAVRO_MODULE)), gone.toUtf8());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    const ToolRun moved = host(run, registry);
    EXPECT_EQ(moved.exitCode, 1);
    EXPECT_TRUE(moved.err.contains(QStringLiteral("cannot load the module ") + gone)) << moved.err.toStdString();
}

TEST(ModuleRegistration, aProgramOfTheBuildTreeRegistersIntoAndReadsTheBuildsOwnRegistry)
{
    // No TAVRO_REGISTRY, and a home without any registry of its own.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test process may have inherited the variable, and it would take precedence over the
    // build tree's registry.
    env.remove(QStringLiteral("TAVRO_REGISTRY"));
    env.insert(QStringLiteral("HOME"), home.path());
    // Both variables point into the temporary home, so a per-user registry would land there
    // whether it is found through XDG_DATA_HOME or through HOME.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    // The build registered this module already: registering it again leaves the file as it was.
    const ToolRun registered = run({QStringLiteral("--register")}, env);
    ASSERT_EQ(registered.exitCode, 0) << registered.err.toStdString();
    EXPECT_TRUE(registered.out.contains(QStringLiteral(" in " TAVRO_BUILD_REGISTRY))) << registered.out.toStdString();
    const ToolRun shown =
        run({QStringLiteral("--headless"), QStringLiteral("--root"), QStringLiteral(TAVRO_EXAMPLE)}, env);
    // Success shows that the host found the registration with no variable to lead it there.
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // The first path lies under the XDG_DATA_HOME set above, the second under the default used
    // when only HOME counts. Neither may have been created by registering or by showing the help.
    for (const char* user : {"data/tavro", ".local/share/tavro"})
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QLatin1String(user)))) << user;
}

}  // namespace
