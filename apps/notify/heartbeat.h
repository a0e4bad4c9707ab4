// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tavro::notify {

// When a thread of the gateway last made progress, for the service manager's watchdog: the
// thread beats at each turn of its loop and while it waits, any thread asks how long ago that
// was. On the system's monotonic clock, since a hung thread stays hung in real time whatever the
// gateway's clock says.
class Heartbeat {
public:
    using Clock = std::chrono::steady_clock;

    Heartbeat() { beat(); }
    void beat() { at_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }
    Clock::duration age() const
    {
        return Clock::now().time_since_epoch() - Clock::duration(at_.load(std::memory_order_relaxed));
    }

    // The longest a waiting thread sleeps between two beats.
    static constexpr std::chrono::seconds waitingBeat{5};

private:
    std::atomic<Clock::rep> at_;
};

}  // namespace tavro::notify
