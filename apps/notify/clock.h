// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <cstdint>

namespace tavro::notify {

// Where the gateway takes the time from. It is the only source of time in the gateway: the owner
// passes one to the gateway, the outbox and the senders; tests pass one they set themselves, so
// that the back-off is checked without waiting for it.
//
// Two times. nowMs() is the gateway's own timeline, on which every wait is measured and every
// wait's end is stored (a retry, the back-off, an escalation step, a link's expiry): monotonic,
// so that a wall clock stepped back an hour or corrected forward changes no wait, and anchored at
// the wall time when the clock started, so that stored times read like instants and carry over a
// restart. wallMs() is the wall clock, for what a person reads and for the rosters, which are
// kept in the plant's wall time.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on the gateway's monotonic timeline (see above).
    virtual std::int64_t nowMs() const = 0;
    // Milliseconds since the epoch (1970-01-01 UTC) by the wall clock.
    virtual std::int64_t wallMs() const = 0;
};

// An instant as ISO 8601 in UTC: "2025-03-04T08:00:00Z".
QString isoUtc(std::int64_t ms);

// The system's clocks: the monotonic clock (CLOCK_MONOTONIC) anchored at the wall clock's time
// when this object was made, and the wall clock.
class SystemClock final : public Clock {
public:
    SystemClock();
    std::int64_t nowMs() const override;
    std::int64_t wallMs() const override;

private:
    std::int64_t anchorMs_;  // wall time minus monotonic time at construction
};

}  // namespace tavro::notify
