#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace tavro::notify {

// How many wrong reply codes a phone number may send before its replies are refused for a while.
// A reply code has eight digits: without a lock-out an SMS gateway's webhook could try them all
// well within a code's life. After `misses` wrong codes in a row the number is locked for
// `firstLock`, then for twice as long after each further lock-out (up to `longestLock`); a
// right code while unlocked forgets the misses. Waits run on the monotonic clock. Used on one
// thread.
class ReplyLockout {
public:
    using Clock = std::chrono::steady_clock;

    ReplyLockout(int misses, std::chrono::seconds firstLock, std::chrono::seconds longestLock);

    // How long replies from the number stay refused; nullopt while they are taken.
    std::optional<std::chrono::seconds> locked(const QString& number, Clock::time_point now) const;
    // A wrong code from the number; the length of the lock-out it starts, if it starts one.
    std::optional<std::chrono::seconds> missed(const QString& number, Clock::time_point now);
    void succeeded(const QString& number);

private:
    struct Record {
        int misses = 0;
        int lockouts = 0;
        Clock::time_point lockedUntil;
        Clock::time_point lastMiss;
    };
    // Forgets the numbers whose last miss is older than the longest lock-out, so that a flood of
    // made-up numbers does not grow the table without bound.
    void prune(Clock::time_point now);

    int misses_;
    std::chrono::seconds firstLock_, longestLock_;
    QHash<QString, Record> records_;
};

}  // namespace tavro::notify
