// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/reporter.h"

#include "src/shared/failure.h"
#include "apps/notify/notify_logging.h"
#include "src/shared/thread_name.h"


namespace tavro::notify {

namespace {

// Rows read at a time when everything owed is published again.
constexpr int page = 1000;

}  // namespace

Reporter::Reporter(const OutboxSettings& outbox, const Clock& clock) : outbox_(openOutbox(outbox, clock)) {}

Reporter::~Reporter() { stop(); }

void Reporter::start(hmi::BrokerConnection& connection)
{
    connection_ = &connection;
    thread_ = std::thread([this] {
        nameThisThread("notify-report");
        run();
    });
}

void Reporter::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Reporter::post(std::vector<OwedMessage> messages, std::function<void()> log)
{
    {
        std::lock_guard lock(mutex_);
        posts_.push_back(Post{std::move(messages), std::move(log)});
    }
    changed_.notify_all();
}

void Reporter::publishNow(const std::vector<OwedMessage>& messages)
{
    std::lock_guard lock(mutex_);
    publishLocked(messages);
}

void Reporter::acknowledged(int id)
{
    {
        std::lock_guard lock(mutex_);
        const auto it = inFlight_.find(id);
        if (it == inFlight_.end())
            return;
        done_.push_back(it->second);
        inFlight_.erase(it);
    }
    changed_.notify_all();
}

void Reporter::connected()
{
    {
        std::lock_guard lock(mutex_);
        republish_ = true;
    }
    changed_.notify_all();
}

bool Reporter::publishLocked(const std::vector<OwedMessage>& messages)
{
    if (!connection_)
        return false;
    for (const OwedMessage& m : messages) {
        if (m.retained) {
            auto latest = latest_.find(m.topic);
            if (latest != latest_.end() && *latest > m.id)
                continue;
            latest_.insert(m.topic, m.id);
        }
        try {
            inFlight_[connection_->publish(m.topic, m.payload, m.retained)] = m.id;
        } catch (const Failure&) {
            // Not connected: everything owed goes out again once the connection is back.
            return false;
        }
    }
    return true;
}

void Reporter::republishAll()
{
    // Whatever was in flight went with the last connection; what was posted is in the outbox.
    std::int64_t last = 0;
    while (true) {
        std::unique_lock lock(mutex_);
        if (stopping_ || republish_)
            return;  // stopping, or connected again meanwhile: that round starts from the first row
        std::vector<OwedMessage> rows;
        try {
            // Read under the lock, so that nothing published meanwhile is overtaken by an older row.
            rows = outbox_->owedAfter(last, page);
        } catch (const Failure& f) {
            lock.unlock();
            qCWarning(lcReport).noquote() << f.description();
            return;
        }
        if (rows.empty() || !publishLocked(rows))
            return;
        last = rows.back().id;
    }
}

void Reporter::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || republish_ || !posts_.empty() || !done_.empty(); });
        if (stopping_)
            return;
        const bool again = std::exchange(republish_, false);
        if (again)
            inFlight_.clear();
        std::deque<Post> posts = std::exchange(posts_, {});
        std::vector<std::int64_t> done = std::exchange(done_, {});
        if (!again)
            for (const Post& p : posts)
                publishLocked(p.messages);
        lock.unlock();
        if (again)
            republishAll();
        for (const Post& p : posts)
            if (p.log)
                p.log();
        try {
            outbox_->published(done);
        } catch (const Failure& f) {
            // Published again after the next connection or start, which only repeats it.
            qCWarning(lcReport).noquote() << f.description();
        }
        lock.lock();
    }
}

}  // namespace tavro::notify
