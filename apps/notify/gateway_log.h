#pragma once

#include <QString>

namespace tavro::notify {

// The text as it may stand in a log line or a status reason: control characters (line breaks,
// escape sequences, direction overrides) and the backslash are written as escapes (\n, \x1b,
// \u202e, \\), so that a value from the broker can neither start a line of its own nor steer a
// terminal.
QString printable(const QString& text);

// One line to standard error with the time; whatever the line holds is made printable first.
// Callers never pass an address, a password or a token.
void logLine(const QString& line);

}  // namespace tavro::notify
