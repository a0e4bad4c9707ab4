/*
 * Formats instants to whole seconds, dropping the milliseconds, and reads the system's time.
 */
#include "apps/notify/clock.h"

#include <QDateTime>

namespace tavro::notify {

QString isoUtc(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

std::int64_t SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace tavro::notify
