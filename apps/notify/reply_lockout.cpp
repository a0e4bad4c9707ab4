#include "apps/notify/reply_lockout.h"

#include <algorithm>

namespace tavro::notify {

namespace {

// Past this many numbers the table is pruned before a new one is added.
constexpr qsizetype prunedAbove = 10000;

}  // namespace

ReplyLockout::ReplyLockout(int misses, std::chrono::seconds firstLock, std::chrono::seconds longestLock)
    : misses_(std::max(1, misses)), firstLock_(firstLock), longestLock_(std::max(firstLock, longestLock))
{
}

std::optional<std::chrono::seconds> ReplyLockout::locked(const QString& number, Clock::time_point now) const
{
    const auto it = records_.constFind(number);
    if (it == records_.constEnd() || it->lockedUntil <= now)
        return std::nullopt;
    return std::chrono::ceil<std::chrono::seconds>(it->lockedUntil - now);
}

std::optional<std::chrono::seconds> ReplyLockout::missed(const QString& number, Clock::time_point now)
{
    if (!records_.contains(number) && records_.size() >= prunedAbove)
        prune(now);
    Record& r = records_[number];
    r.lastMiss = now;
    if (++r.misses < misses_)
        return std::nullopt;
    r.misses = 0;
    std::chrono::seconds lock = firstLock_;
    for (int i = 0; i < r.lockouts && lock < longestLock_; ++i)
        lock *= 2;
    lock = std::min(lock, longestLock_);
    ++r.lockouts;
    r.lockedUntil = now + lock;
    return lock;
}

void ReplyLockout::succeeded(const QString& number) { records_.remove(number); }

void ReplyLockout::prune(Clock::time_point now)
{
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->lockedUntil <= now && now - it->lastMiss > longestLock_)
            it = records_.erase(it);
        else
            ++it;
    }
}

}  // namespace tavro::notify
