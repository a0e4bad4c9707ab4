// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/program_output.h"

#include <cstdio>

namespace tavro::panel {

// Writes the program's messages to standard error and its output lines to standard output, in the
// local 8-bit encoding, flushing after each line.
void report(const QString& message)
{
    std::fprintf(stderr, "tavro-panel: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

void print(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

}  // namespace tavro::panel
