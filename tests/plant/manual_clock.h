// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"

#include <atomic>
#include <cstdint>

namespace tavro::testing {

// A clock that stands still until the test sets it or moves it on. Both its times move together,
// unless the test steps the wall clock alone, as an administrator or a time server would.
class ManualClock final : public notify::Clock {
public:
    explicit ManualClock(std::int64_t ms) : now_(ms), wall_(ms) {}
    std::int64_t nowMs() const override { return now_; }
    std::int64_t wallMs() const override { return wall_; }
    void set(std::int64_t ms)
    {
        now_ = ms;
        wall_ = ms;
    }
    void advance(std::int64_t seconds)
    {
        now_ += seconds * 1000;
        wall_ += seconds * 1000;
    }
    // The wall clock alone jumps by the seconds given (negative: back).
    void stepWall(std::int64_t seconds) { wall_ += seconds * 1000; }

private:
    std::atomic<std::int64_t> now_;
    std::atomic<std::int64_t> wall_;
};

}  // namespace tavro::testing
