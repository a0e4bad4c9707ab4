#pragma once

#include "src/shared/logging.h"

#include <QString>

namespace tavro::notify {

// One line to standard error with the time; whatever the line holds is made printable first.
// Callers never pass an address, a password or a token.
void logLine(const QString& line);

}  // namespace tavro::notify
