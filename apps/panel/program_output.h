// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

namespace tavro::panel {

// What tavro-panel itself says, as opposed to the module's log lines (Qt categories): each is
// written and flushed at once, since it may be the last thing before the process ends.

// A report to whoever started the program, on standard error: "tavro-panel: " and the message.
void report(const QString& message);
// A line of the program's own output on standard output: what the HMI's part hands on (a key
// operation, a notification request), a registration, a listing.
void print(const QString& line);

}  // namespace tavro::panel
