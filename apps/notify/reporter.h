// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/outbox.h"
#include "platform/hmi/broker_connection.h"

#include <QHash>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavro::notify {

// Publishes what the outbox owes the broker, after the commits that owe it, on a thread of its
// own ("notify-report"), so that the threads that take and hand out requests never wait for it;
// the log lines that go with a commit are written there too. Each message stays owed until the
// broker acknowledges it; after every new connection (the first one after a start included)
// everything still owed is published again, oldest first. Of a retained topic only the latest
// message is published: an older one that comes late is dropped.
class Reporter {
public:
    // Opens the outbox for the thread. Throws a Failure naming it when it cannot be opened.
    Reporter(const OutboxSettings& outbox, const Clock& clock);
    // Stops the thread; what is still owed stays in the outbox.
    ~Reporter();
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    // Starts the thread, publishing over the connection, which outlives the reporter's thread
    // (stop() ends it first).
    void start(hmi::BrokerConnection& connection);
    void stop();

    // Publishes now, on the caller's thread: for what must reach the broker before what the
    // caller publishes next (an outcome before the request's variable is emptied).
    void publishNow(const std::vector<OwedMessage>& messages);
    // For the thread: messages owed by a commit, and what is to be logged about it.
    void post(std::vector<OwedMessage> messages, std::function<void()> log = {});

    // From the connection: the broker took the message with this id; a new connection is up.
    void acknowledged(int id);
    void connected();

private:
    void run();
    // Under the lock. False when the connection is down (the messages stay owed for the next one).
    bool publishLocked(const std::vector<OwedMessage>& messages);
    void republishAll();

    std::unique_ptr<Outbox> outbox_;
    hmi::BrokerConnection* connection_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool republish_ = false;
    struct Post {
        std::vector<OwedMessage> messages;
        std::function<void()> log;
    };
    std::deque<Post> posts_;
    // Published and not acknowledged yet: by message id, the row.
    std::map<int, std::int64_t> inFlight_;
    std::vector<std::int64_t> done_;
    // The latest row published of each retained topic.
    QHash<QByteArray, std::int64_t> latest_;
    std::thread thread_;
};

}  // namespace tavro::notify
