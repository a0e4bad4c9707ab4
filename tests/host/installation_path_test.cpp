// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The host helper's answer to Path, as a host of its own uses it: Windows names of the
// installation to the files that are there.
#include "tavro/installation_path.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavro::com;

TEST(InstallationPath, windowsNamesFindTheFilesAndNothingLeavesTheInstallation)
{
    const std::string root = TAVRO_EXAMPLE;
    const struct {
        const char* name;
        const char* found;  // below root; null for a name that is refused
        const char* problem;
    } cases[] = {
        {"program\\HelpText.mdb", "/Program/HelpText.mdb", ""},
        {"TAVRO\\tavro.INI", "/Tavro/Tavro.ini", ""},
        {"Program/Help/M1/Alarms/Missing.htm", "/Program/Help/M1/Alarms/Missing.htm", ""},
        {"..\\etc\\passwd", nullptr, "'..\\etc\\passwd' leaves the installation"},
        {"/etc/passwd", nullptr, "'/etc/passwd' is absolute"},
        {"C:\\Kestrano\\x", nullptr, "'C:\\Kestrano\\x' names a drive"},
    };
    for (const auto& c : cases) {
        std::string problem;
        const auto path = installationPath(root, c.name, &problem);
        if (c.found) {
            ASSERT_TRUE(path) << c.name << ": " << problem;
            EXPECT_EQ(*path, root + c.found) << c.name;
        } else {
            EXPECT_FALSE(path) << c.name;
            EXPECT_EQ(problem, c.problem);
        }
    }
}
