// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace tavro::notify {

// How many requests one panel may have taken in a while: at most `requests` at once, and
// `requests` more each `per` after that (a bucket that refills evenly). A panel that writes its
// request variable in a loop would otherwise mail every recipient of its machine as often. Times
// are the gateway clock's timeline (Clock::nowMs); used on the intake thread only.
class PanelRateLimit {
public:
    PanelRateLimit(int requests, int perSeconds);

    // Takes one request of the panel if its share allows it now; false when it is used up.
    bool take(const QString& panel, std::int64_t nowMs);

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t atMs = 0;
    };
    double refilled(const Bucket& b, std::int64_t nowMs) const;

    double capacity_;
    double perSecond_;
    QHash<QString, Bucket> buckets_;
};

}  // namespace tavro::notify
