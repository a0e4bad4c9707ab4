// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/reply_lockout.h"

#include <algorithm>

namespace tavro::notify {

namespace {

// Past this many numbers the table is pruned before a new one is added.
constexpr qsizetype prunedAbove = 10000;

}  // namespace

// Raises misses and the first lock to at least 1, and the longest lock to at least the first: 60
// and 30 become 60 and 60. firstLock_ must stay declared before longestLock_, which is computed
// from it.
ReplyLockout::ReplyLockout(int misses, std::int64_t firstLockSeconds, std::int64_t longestLockSeconds)
    : misses_(std::max(1, misses)), firstLock_(std::max<std::int64_t>(1, firstLockSeconds)),
      longestLock_(std::max(firstLock_, longestLockSeconds))
{
}

std::optional<std::int64_t> ReplyLockout::locked(const QString& number, std::int64_t nowMs) const
{
    const auto it = records_.constFind(number);
    if (it == records_.constEnd() || it->lockedUntilMs <= nowMs)
        return std::nullopt;
    // Rounds up, so 1 ms left gives 1 second, not 0.
    return (it->lockedUntilMs - nowMs + 999) / 1000;
}

std::optional<std::int64_t> ReplyLockout::missed(const QString& number, std::int64_t nowMs)
{
    // Known numbers skip this, since they do not grow the table.
    if (!records_.contains(number) && records_.size() >= prunedAbove)
        prune(nowMs);
    Record& r = records_[number];
    r.lastMissMs = nowMs;
    if (++r.misses < misses_)
        return std::nullopt;
    // Misses restart, but lockouts keeps counting, so the next lock is longer.
    r.misses = 0;
    std::int64_t lock = firstLock_;
    // With 60 and 300, the locks last 60, 120, 240, then 300 seconds. Stopping at the longest also
    // bounds the doubling.
    for (int i = 0; i < r.lockouts && lock < longestLock_; ++i)
        lock *= 2;
    lock = std::min(lock, longestLock_);
    ++r.lockouts;
    r.lockedUntilMs = nowMs + lock * 1000;
    return lock;
}

// Forgets past lock-outs and any running lock too.
void ReplyLockout::succeeded(const QString& number) { records_.remove(number); }

void ReplyLockout::prune(std::int64_t nowMs)
{
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->lockedUntilMs <= nowMs && nowMs - it->lastMissMs > longestLock_ * 1000)
            it = records_.erase(it);
        else
            ++it;
    }
}

}  // namespace tavro::notify
