// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The host's side of the class registry: finding a class, loading its module, making an
// object, and what a host is told when one of these cannot be done.
#include "tavro/class_registry.h"
#include "tavro/com_ptr.h"
#include "tavro/loaded_module.h"
#include "tavro/site.h"
#include "tavro/tavro.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace tavro::com;

namespace {

const QByteArray header = "Windows Registry Editor Version 5.00\n\n";

// A registry in which ProgID is registered with a class id and a module file.
QByteArray registration(const char* progId, const char* clsid, const QString& module)
{
    // Writes two keys, each with only its default value: the ProgID's CLSID key leads to the class
    // id, and that id's InprocServer32 key leads to the module. Both values go in exactly as
    // given, so a test can register a malformed id, a relative path or an empty one.
    return header + QByteArray("[HKEY_CLASSES_ROOT\\") + progId + "\\CLSID]\n@=\"" + clsid +
           "\"\n\n[HKEY_CLASSES_ROOT\\CLSID\\" + clsid + "\\InprocServer32]\n@=\"" + module.toUtf8() + "\"\n\n";
}

// Points TAVRO_REGISTRY at a file in a temporary directory of the test's own. The file does not
// exist until write() is called, and a further call replaces its whole content, so a test can go
// through several registries in one process. This relies on each lookup seeing the file as it is
// at that moment.
class ClassRegistry : public ::testing::Test {
protected:
    void SetUp() override { qputenv("TAVRO_REGISTRY", QFile::encodeName(registryFile)); }
    void TearDown() override { qunsetenv("TAVRO_REGISTRY"); }
    void write(const QByteArray& text)
    {
        // A failed ASSERT here leaves only write(), not the calling test, which then goes on with
        // the registry as it was.
        QFile f(registryFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Must stay declared before registryFile, whose initializer asks it for the path.
    QTemporaryDir dir;
    QString registryFile = dir.filePath(QStringLiteral("classes.reg"));
};

TEST_F(ClassRegistry, findsTheClassAndModuleOfAProgIdAndOfAClassId)
{
    write(registration("Tavro.Help", "{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}", QStringLiteral(TAVRO_MODULE)));
    EXPECT_EQ(registrationFile(), registryFile.toStdString());
    // The class id is registered in capitals and looked up in small letters, so the lookup by id
    // must ignore case.
    for (const char* name : {"Tavro.Help", "{5a345e6a-3b06-11d4-8afa-0020cb081f7a}"}) {
        SCOPED_TRACE(name);
        std::string problem;
        const auto found = findClass(name, &problem);
        ASSERT_TRUE(found) << problem;
        EXPECT_EQ(found->clsid, CLSID_Help);
        EXPECT_EQ(found->module, TAVRO_MODULE);
        ComPtr<ITavroControl> control;
        ASSERT_EQ(createInstance(name, IID_ITavroControl, control.putVoid(), &problem), S_OK) << problem;
        EXPECT_TRUE(control);
    }
}

TEST_F(ClassRegistry, whatCannotBeCreatedIsNamedWithItsResult)
{
    const QString gone = dir.filePath(QStringLiteral("gone/Tavro.so"));
    // A real shared library, so loading it succeeds and the failure comes one step later, at the
    // lookup of DllGetClassObject.
    const QString notAModule = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    const std::string files = registryFile.toStdString() + " or " + systemRegistryFile();
    const struct {
        const char* name;
        QByteArray registry;
        HRESULT result;
        std::vector<std::string> told;
    } cases[] = {
        {"Tavro.Help",
         header,
         REGDB_E_CLASSNOTREG,
         {"Tavro.Help is not registered in " + files, "register the module with tavro-panel --register"}},
        {"Tavro.Help",
         header + "[HKEY_CLASSES_ROOT\\X]\n\"broken=\n",
         REGDB_E_CLASSNOTREG,
         {"Tavro.Help is not registered in " + files, "registry file " + registryFile.toStdString() + ", line 4"}},
        {"Tavro.Help",
         registration("Tavro.Help", "{not a class id}", QStringLiteral(TAVRO_MODULE)),
         REGDB_E_CLASSNOTREG,
         {"Tavro.Help is registered in " + registryFile.toStdString() +
          " with the class id \"{not a class id}\", "
          "which is none"}},
        {"Tavro.Help",
         registration("Tavro.Help", "{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}", gone),
         CO_E_DLLNOTFOUND,
         {"cannot load the module " + gone.toStdString() + ": ", "No such file"}},
        {"Tavro.Help",
         registration("Tavro.Help", "{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}", notAModule),
         CO_E_ERRORINDLL,
         {"the module " + notAModule.toStdString() + " has no DllGetClassObject"}},
        {"Tavro.Other",
         registration("Tavro.Other", "{00000000-0000-0000-0000-00000000A11C}", QStringLiteral(TAVRO_MODULE)),
         CLASS_E_CLASSNOTAVAILABLE,
         {"the module " TAVRO_MODULE " has no class factory for Tavro.Other {00000000-0000-0000-0000-00000000A11C} "
          "(0x80040111)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told.front());
        write(c.registry);
        std::string problem;
        // Starts as a non-null value, so the check for nullptr below shows that a failing
        // createInstance clears the caller's pointer.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(createInstance(c.name, IID_ITavroControl, &object, &problem), c.result);
        EXPECT_EQ(object, nullptr);
        for (const std::string& part : c.told)
            EXPECT_NE(problem.find(part), std::string::npos) << problem;
    }
}

TEST_F(ClassRegistry, aModuleThatIsNotAnAbsolutePathToAFileOnlyItsOwnerCanChangeIsRefused)
{
    // Permissions are set after copying because the copy takes over those of its source. The
    // checks are EXPECT because ASSERT can't be used in a lambda that returns a value.
    const auto copyOfTheModule = [&](const QString& name, QFile::Permissions permissions) {
        const QString copy = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TAVRO_MODULE), copy));
        EXPECT_TRUE(QFile::setPermissions(copy, permissions));
        return copy;
    };
    // Mode 0755. Adding WriteOther makes it 0757 and WriteGroup 0775, so each of those copies has
    // one bit too many as its only flaw.
    const QFile::Permissions ownersOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QString fifo = dir.filePath(QStringLiteral("fifo.so"));
    // Opening a FIFO for reading normally blocks until a writer comes, so a lookup that simply
    // opened the file would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.so"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString module;
        const char* why;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "it is a character device, not a regular file"},
        {QStringLiteral("build/src/Tavro.so"), "it is not an absolute path"},
        {QStringLiteral("Tavro.so"), "it is not an absolute path"},
        {QString(), "it is not an absolute path"},
        {fifo, "it is a FIFO, not a regular file"},
        {folder, "it is a directory, not a regular file"},
        {copyOfTheModule(QStringLiteral("everyones.so"), ownersOnly | QFile::WriteOther), "it is writable by others"},
        {copyOfTheModule(QStringLiteral("groups.so"), ownersOnly | QFile::WriteGroup), "it is writable by its group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module.toStdString());
        write(registration("Tavro.Help", "{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}", c.module));
        // Compared as a whole, unlike the fragments of the previous test: findClass and
        // createInstance must both give exactly this text.
        const std::string told = "cannot load the module \"" + c.module.toStdString() +
                                 "\" registered for Tavro.Help in " + registryFile.toStdString() + ": " + c.why;
        std::string problem;
        EXPECT_FALSE(findClass("Tavro.Help", &problem));
        EXPECT_EQ(problem, told);
        void* object = reinterpret_cast<void*>(1);
        // Emptied so that the text left by findClass can't satisfy the comparison after
        // createInstance.
        problem.clear();
        EXPECT_EQ(createInstance("Tavro.Help", IID_ITavroControl, &object, &problem), CO_E_DLLNOTFOUND);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(problem, told);
    }
    // Only root can give a file to another user.
    if (geteuid() == 0) {
        // The mode is the acceptable 0755, which leaves the owner as the only ground for refusal.
        const QString others = copyOfTheModule(QStringLiteral("others.so"), ownersOnly);
        ASSERT_EQ(chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        write(registration("Tavro.Help", "{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}", others));
        std::string problem;
        EXPECT_FALSE(findClass("Tavro.Help", &problem));
        EXPECT_NE(problem.find(": it belongs to user 65534, neither root nor the user running"), std::string::npos)
            << problem;
    }
    // The same module, only its owner can change it.
    const QString kept = copyOfTheModule(QStringLiteral("owners.so"), ownersOnly);
    // The counterpart to the refusals: a copy in the same directory with mode 0755, owned by the
    // user running the test, is found. So neither the copying nor the place is what the cases
    // above were refused for.
    write(registration("Tavro.Help", "{5A345E6A-3B06-11D4-8AFA-0020CB081F7A}", kept));
    std::string problem;
    const auto found = findClass("Tavro.Help", &problem);
    ASSERT_TRUE(found) << problem;
    EXPECT_EQ(found->module, kept.toStdString());
}

// Equal entry points show that the second load yields the library already in the process, not
// another copy with its own state.
TEST_F(ClassRegistry, aModuleLoadedTwiceIsOneModule)
{
    LoadedModule first, second;
    std::string problem;
    ASSERT_EQ(loadModule(TAVRO_MODULE, &first, &problem), S_OK) << problem;
    ASSERT_EQ(loadModule(TAVRO_MODULE, &second, &problem), S_OK) << problem;
    EXPECT_EQ(first.file, TAVRO_MODULE);
    EXPECT_EQ(first.getClassObject, second.getClassObject);
    EXPECT_EQ(first.canUnloadNow, second.canUnloadNow);
    EXPECT_TRUE(first.registerServer && first.unregisterServer);
    // The path is good and the module already loaded, so the null result pointer alone causes
    // E_POINTER.
    EXPECT_EQ(loadModule(TAVRO_MODULE, nullptr, &problem), E_POINTER);
}

}  // namespace
