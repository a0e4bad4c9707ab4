// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/panel_rate_limit.h"

#include <algorithm>

namespace tavro::notify {

namespace {

// Past this many panels, those whose share is whole again are forgotten before a new one is added.
constexpr qsizetype prunedAbove = 10000;

}  // namespace

PanelRateLimit::PanelRateLimit(int requests, int perSeconds)
    : capacity_(std::max(1, requests)), perSecond_(capacity_ / std::max(1, perSeconds))
{
}

double PanelRateLimit::refilled(const Bucket& b, std::int64_t nowMs) const
{
    const double seconds = static_cast<double>(nowMs - b.atMs) / 1000;
    return std::min(capacity_, b.tokens + std::max(0.0, seconds) * perSecond_);
}

bool PanelRateLimit::take(const QString& panel, std::int64_t nowMs)
{
    if (!buckets_.contains(panel) && buckets_.size() >= prunedAbove) {
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = refilled(*it, nowMs) >= capacity_ ? buckets_.erase(it) : std::next(it);
    }
    auto it = buckets_.find(panel);
    if (it == buckets_.end())
        it = buckets_.insert(panel, Bucket{capacity_, nowMs});
    it->tokens = refilled(*it, nowMs);
    it->atMs = nowMs;
    if (it->tokens < 1)
        return false;
    it->tokens -= 1;
    return true;
}

}  // namespace tavro::notify
