// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/delivery_dispatcher.h"
#include "apps/notify/delivery_sender.h"
#include "apps/notify/gateway_config.h"
#include "apps/notify/heartbeat.h"
#include "apps/notify/outbox.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavro::notify {

// The deliveries of one channel on a thread of their own, with their own connection to the
// outbox and their own senders, one per connection to the peer: a mail server that hangs holds
// up the mails, never the SMS. The thread sleeps until the next delivery is due or wake() says
// a new one was taken.
class DeliveryWorker {
public:
    // Opens the outbox for the thread. Throws a Failure naming the outbox when it cannot be
    // opened. The clock outlives the worker; the report may run on its thread, which start()
    // starts once everything the report uses exists.
    // The preparer, when given, makes each connection's step that prepares every attempt.
    DeliveryWorker(const OutboxSettings& outbox, Channel channel, std::vector<std::unique_ptr<DeliverySender>> senders,
                   RetrySettings retry, const Clock& clock, DeliveryDispatcher::Report report,
                   const DeliveryConnections::Preparer& preparer = {});
    // Lets the delivery under way end (at most the attempt's time-out) and stops the thread.
    ~DeliveryWorker();
    DeliveryWorker(const DeliveryWorker&) = delete;
    DeliveryWorker& operator=(const DeliveryWorker&) = delete;

    void start();
    void wake();
    // When the thread last made progress: a turn of its loop, a delivery handed out or settled, a
    // beat while it waits.
    const Heartbeat& heartbeat() const { return heartbeat_; }

private:
    void run();

    const Clock& clock_;
    std::unique_ptr<Outbox> outbox_, commits_;
    std::vector<std::unique_ptr<DeliverySender>> senders_;
    DeliveryDispatcher dispatcher_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool work_ = false;
    Heartbeat heartbeat_;
    Channel channel_;
    std::thread thread_;
};

}  // namespace tavro::notify
