// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/console.h"

#include "src/shared/logging.h"

#include <cstdio>

namespace tavro::check {

// Writes single lines to the standard streams, made printable first: say in UTF-8 and flushed at
// once, complain in the local encoding.
void say(const QString& line)
{
    std::fputs((printable(line) + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void complain(const QString& line)
{
    std::fprintf(stderr, "tavro-check: %s\n", printable(line).toLocal8Bit().constData());
}

}  // namespace tavro::check
