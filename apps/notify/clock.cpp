#include "apps/notify/clock.h"

#include <QDateTime>

namespace tavro::notify {

std::int64_t SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace tavro::notify
