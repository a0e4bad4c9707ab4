// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/installation_tool.h"
#include "apps/panel/program_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tavro::panel {

// Looks through the arguments for an option of tavro-check and, on finding one, replaces this
// process with that program, looked up in the directory of the running executable.
int runInstallationTool(int argc, char** argv)
{
    bool wanted = false;
    for (int i = 1; i < argc; ++i)
        for (const char* option :
             {"--check", "--list-topics", "--atlas", "--compare", "--export-translations", "--import-translations"}) {
            const size_t n = std::strlen(option);
            // Matches "--atlas" and "--atlas=out", but not "--atlases".
            if (std::strncmp(argv[i], option, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
                wanted = true;
        }
    if (!wanted)
        return -1;
    // Beside this program, whatever the directory it was started from.
    std::string self(4096, '\0');
    // readlink() adds no terminator, so its result gives the length to cut to.
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string tool = "tavro-check";
    if (length > 0) {
        self.resize(static_cast<size_t>(length));
        tool = self.substr(0, self.rfind('/') + 1) + tool;
    }
    std::vector<char*> arguments(argv, argv + argc);
    arguments[0] = tool.data();
    // execv() needs a null pointer at the end, which the copied range leaves out.
    arguments.push_back(nullptr);
    execv(tool.c_str(), arguments.data());
    // Saved at once, as later calls may change errno.
    const int error = errno;
    report(QStringLiteral("cannot run %1: %2").arg(QString::fromLocal8Bit(tool), QString::fromLocal8Bit(std::strerror(error))));
    return 1;
}

}  // namespace tavro::panel
