// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/clock.h"

#include <QDateTime>

#include <chrono>

namespace tavro::notify {

namespace {

// Reads the system's clocks: SystemClock takes the gap between wall and steady time once, nowMs
// adds it to the steady clock, and wallMs asks the wall clock anew.
std::int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

QString isoUtc(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// With wall 1000000 and steady 400 the anchor is 999600; at steady 1400 nowMs gives 1001000.
SystemClock::SystemClock() : anchorMs_(QDateTime::currentMSecsSinceEpoch() - monotonicMs()) {}

std::int64_t SystemClock::nowMs() const { return anchorMs_ + monotonicMs(); }

std::int64_t SystemClock::wallMs() const { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace tavro::notify
