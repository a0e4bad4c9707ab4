// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLoggingCategory>

namespace tavro {

// The log's categories, one per area, so that QT_LOGGING_RULES turns each on and off
// ("tavro.db.warning=false"): the two controls, the routines they share (INI files, paths,
// pictures, resolution), the database engine, the HMI's services, the video player with the
// pictures, and the web browser. Code that logs or reports names its own area.
Q_DECLARE_LOGGING_CATEGORY(lcHelp)
Q_DECLARE_LOGGING_CATEGORY(lcSmsMail)
Q_DECLARE_LOGGING_CATEGORY(lcShared)
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcHmi)
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcWeb)

// An area as code names it: one of the functions above.
using LogArea = const QLoggingCategory& (*)();

// The text as it may stand in a log line or a status reason: control characters (line breaks,
// escape sequences, direction overrides) and the backslash are written as escapes (\n, \x1b,
// \u202e, \\), so that no text from outside can start a line of its own or steer a terminal.
QString printable(const QString& text);

}  // namespace tavro
