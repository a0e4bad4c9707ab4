#pragma once

#include "apps/notify/clock.h"

#include <atomic>
#include <cstdint>

namespace tavro::testing {

// A clock that stands still until the test sets it or moves it on.
class ManualClock final : public notify::Clock {
public:
    explicit ManualClock(std::int64_t ms) : now_(ms) {}
    std::int64_t nowMs() const override { return now_; }
    void set(std::int64_t ms) { now_ = ms; }
    void advance(std::int64_t seconds) { now_ += seconds * 1000; }

private:
    std::atomic<std::int64_t> now_;
};

}  // namespace tavro::testing
