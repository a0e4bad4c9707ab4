// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"

#include <atomic>
#include <cstdint>

namespace tavro::testing {

// The system's clocks, in real time, with a wall clock the test can step as an administrator or a
// time server would, without touching the machine's own.
class SteppedClock final : public notify::Clock {
public:
    std::int64_t nowMs() const override { return system_.nowMs(); }
    std::int64_t wallMs() const override { return system_.wallMs() + stepMs_; }
    // The wall clock jumps by the seconds given (negative: back).
    void stepWall(std::int64_t seconds) { stepMs_ += seconds * 1000; }

private:
    notify::SystemClock system_;
    std::atomic<std::int64_t> stepMs_{0};
};

}  // namespace tavro::testing
