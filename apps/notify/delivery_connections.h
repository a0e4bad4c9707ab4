// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/delivery_sender.h"
#include "apps/notify/outbox.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavro::notify {

// The connections of one channel, each a thread with a sender of its own that keeps its
// connection to the mail server or SMS gateway open between deliveries, and sends one delivery
// at a time as it is handed over. A connection whose send has ended takes nothing new until its
// end has been collected. Each attempt may be prepared first, on the connection's thread. A
// hand-out wakes only the connection it goes to.
class DeliveryConnections {
public:
    // What is sent for a delivery, made just before each attempt (the acknowledgement link or
    // reply code added to its text).
    using Prepare = std::function<Delivery(const Delivery&)>;
    // Makes one connection's prepare step: each its own, so that it may keep a connection to the
    // outbox of its own.
    using Preparer = std::function<Prepare()>;

    struct Finished {
        Delivery delivery;
        SendResult result;
        // Set when the attempt could not be prepared (the outbox cannot be written): then nothing
        // was sent, and the result means nothing.
        std::exception_ptr unprepared;
    };

    // One connection per sender; the senders outlive the connections. Without a preparer the
    // deliveries are sent as stored.
    // Its threads are named after the channel ("mail-send-1" ...).
    DeliveryConnections(const std::vector<DeliverySender*>& senders, const Preparer& preparer, const char* channel);
    // Waits for the sends under way (at most an attempt's time-out) and stops the threads.
    ~DeliveryConnections();
    DeliveryConnections(const DeliveryConnections&) = delete;
    DeliveryConnections& operator=(const DeliveryConnections&) = delete;

    int size() const { return static_cast<int>(connections_.size()); }
    // Connections ready for a delivery.
    int idle() const;
    // Connections sending, or whose end is not collected yet.
    int busy() const;
    // Hands the delivery to the first idle connection: a quiet channel keeps to one connection,
    // and opens more only for deliveries that would otherwise wait. There must be one idle.
    void send(Delivery delivery);
    // Waits until a send has ended and returns every one that has, in the order they ended; each
    // of their connections is idle again. Empty when nothing is busy.
    std::vector<Finished> collect();

private:
    enum class State { Idle, Sending, Ended };
    struct Connection {
        DeliverySender* sender = nullptr;
        Prepare prepare;
        State state = State::Idle;
        std::optional<Delivery> delivery;
        // Wakes this connection only: a hand-out wakes the one that is to send it.
        std::condition_variable handed;
        std::thread thread;
    };
    void run(Connection& connection);

    mutable std::mutex mutex_;
    // Wakes the collector: a send has ended.
    std::condition_variable ended_;
    bool stopping_ = false;
    std::vector<Connection> connections_;
    std::vector<Finished> finished_;
};

}  // namespace tavro::notify
