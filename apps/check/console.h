// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

namespace tavro::check {

// The check's lines to standard output and standard error. Names and texts of installations
// and translation files stand in them, so each line is made printable as a whole (src/shared's
// printable): none of them can start a line of its own, fake a summary or steer a terminal.
void say(const QString& line);
// "tavro-check: " and the line, on standard error.
void complain(const QString& line);

}  // namespace tavro::check
