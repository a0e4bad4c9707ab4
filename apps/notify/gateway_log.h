#pragma once

#include <QString>

namespace tavro::notify {

// One line to standard error with the time. Callers never pass an address, a password or a
// token.
void logLine(const QString& line);

}  // namespace tavro::notify
