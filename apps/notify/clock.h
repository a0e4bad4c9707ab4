#pragma once

#include <QString>

#include <cstdint>

namespace tavro::notify {

// Where the gateway takes the time from: when a request was taken, when a delivery is due.
// The owner passes one to the gateway and the outbox; tests pass one they set themselves, so
// that the back-off is checked without waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the epoch (1970-01-01 UTC).
    virtual std::int64_t nowMs() const = 0;
};

// An instant as ISO 8601 in UTC: "2025-03-04T08:00:00Z".
QString isoUtc(std::int64_t ms);

// The system's wall clock.
class SystemClock final : public Clock {
public:
    std::int64_t nowMs() const override;
};

}  // namespace tavro::notify
