// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "test_module.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace tavro::testing;

// Checks how the path, picture and module-name helpers of the module's global object answer good
// input, absent files and failing services. Each test builds its own TestModule, prepares files,
// pictures or a scheduled failure in its environment, and then calls the helper. Two channels are
// kept apart: a file or picture that cannot be loaded puts up a message, while a failing service
// is filed as a report under the helper's name.
TEST(Files, holeDateiNamenReturnsAnExistingFileAndWarnsOtherwise)
{
    TestModule t;
    const QString file = t.writeFile("program/HelpText.mdb", "x");
    QDir().mkpath(t.path("program/Tools"));
    auto& g = t.module->global;
    EXPECT_EQ(g.HoleDateiNamen("program\\HelpText.mdb"), file);
    EXPECT_TRUE(t.env.messages.isEmpty());
    EXPECT_EQ(g.HoleDateiNamen("program\\Tools"), QString());  // a directory does not count
    EXPECT_EQ(t.env.messages,
              QStringList{QStringLiteral("File '%1' can not be loaded !").arg(t.path("program/Tools"))});
    EXPECT_EQ(g.HoleDateiNamenOhneFehler("program\\missing.htm"), t.path("program/missing.htm"));
    // Still the one message from the directory above: HoleDateiNamenOhneFehler returns the path of
    // an absent file without adding a second one.
    EXPECT_EQ(t.env.messages.size(), 1);
    EXPECT_TRUE(t.env.reports.empty());
}

TEST(Files, aFailingExistenceCheckCountsAsExisting)
{
    TestModule t;
    t.env.log.failOn("files.isNormalFile", 1);
    EXPECT_EQ(t.module->global.HoleDateiNamen("x.ini"), t.path("x.ini"));
    EXPECT_EQ(t.env.reportProcedures(), QStringList{QStringLiteral("HoleDateiNamen")});
    EXPECT_TRUE(t.env.messages.isEmpty());
}

TEST(Files, aFailingApplicationServiceGivesTheEmptyPath)
{
    TestModule t;
    t.env.log.failOn("application.path", 1);
    EXPECT_EQ(t.module->global.HoleDateiNamen("x.ini"), QString());
    // The number counts calls over the whole test: the lookup above used up call 1, so this one
    // fails at call 2.
    t.env.log.failOn("application.path", 2);
    EXPECT_EQ(t.module->global.HoleDateiNamenOhneFehler("x.ini"), QString());
    EXPECT_EQ(t.env.reportProcedures(),
              QStringList({QStringLiteral("HoleDateiNamen"), QStringLiteral("HoleDateiNamenOhneFehler")}));
}

TEST(Files, holeBildAnswersAFailureWithTheMessageOnly)
{
    TestModule t;
    t.env.pictures.insert(t.path("Standard/Warten_1280.gif"), QSize(45, 49));
    auto& g = t.module->global;
    const Picture ok = g.HoleBild("Standard\\Warten_1280.gif");
    EXPECT_EQ(ok.pixels, QSize(45, 49));
    const Picture missing = g.HoleBild("Tavro\\Tavro_MMail_800.gif");
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(t.env.messages,
              QStringList{QStringLiteral("Picture '%1' can not be loaded !").arg(t.path("Tavro/Tavro_MMail_800.gif"))});
    EXPECT_TRUE(t.env.reports.empty());
}

TEST(Files, holeOCXNamenIsTheModuleFileWithoutFolderAndExtension)
{
    TestModule t;
    EXPECT_EQ(t.module->global.HoleOCXNamen(), QStringLiteral("Tavro"));
    // Only the last extension is cut off, so the inner dot of My.Module.so survives.
    t.env.moduleFileName = QStringLiteral("/usr/lib/tavro/My.Module.so");
    EXPECT_EQ(t.module->global.HoleOCXNamen(), QStringLiteral("My.Module"));
    t.env.log.failOn("moduleFile.fileName", 3);
    EXPECT_EQ(t.module->global.HoleOCXNamen(), QString());
    EXPECT_EQ(t.env.reportProcedures(), QStringList{QStringLiteral("HoleOCXNamen")});
}
