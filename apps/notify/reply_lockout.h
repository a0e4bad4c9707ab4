// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace tavro::notify {

// How many wrong reply codes a phone number may send before its replies are refused for a while.
// A reply code has eight digits: without a lock-out an SMS gateway's webhook could try them all
// well within a code's life. After `misses` wrong codes in a row the number is locked for
// `firstLock`, then for twice as long after each further lock-out (up to `longestLock`); a
// right code while unlocked forgets the misses. Times are the gateway clock's timeline
// (Clock::nowMs), in milliseconds; lengths in seconds. Used on one thread.
class ReplyLockout {
public:
    ReplyLockout(int misses, std::int64_t firstLockSeconds, std::int64_t longestLockSeconds);

    // How long replies from the number stay refused; nullopt while they are taken.
    std::optional<std::int64_t> locked(const QString& number, std::int64_t nowMs) const;
    // A wrong code from the number; the length of the lock-out it starts, if it starts one.
    std::optional<std::int64_t> missed(const QString& number, std::int64_t nowMs);
    void succeeded(const QString& number);

private:
    struct Record {
        int misses = 0;
        int lockouts = 0;
        std::int64_t lockedUntilMs = 0;
        std::int64_t lastMissMs = 0;
    };
    // Forgets the numbers whose last miss is older than the longest lock-out, so that a flood of
    // made-up numbers does not grow the table without bound.
    void prune(std::int64_t nowMs);

    int misses_;
    std::int64_t firstLock_, longestLock_;
    QHash<QString, Record> records_;
};

}  // namespace tavro::notify
