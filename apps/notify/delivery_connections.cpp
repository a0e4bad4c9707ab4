// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/delivery_connections.h"

#include "src/shared/failure.h"
#include "src/shared/thread_name.h"

#include <algorithm>
#include <utility>

namespace tavro::notify {

// Runs one thread for each sender given, so that several deliveries can be under way at once. A
// connection goes from Idle to Sending in send, to Ended when its thread is done, and back to Idle
// in collect, which also hands over the results. The states, the handed deliveries and finished_
// are shared under mutex_, which is released while a thread prepares and sends.
DeliveryConnections::DeliveryConnections(const std::vector<DeliverySender*>& senders, const Preparer& preparer,
                                         const char* channel)
    : connections_(senders.size())
{
    // Every sender and preparer is in place before the first thread starts, and the preparers are
    // made on the caller's thread.
    for (size_t i = 0; i < senders.size(); ++i) {
        connections_[i].sender = senders[i];
        if (preparer)
            connections_[i].prepare = preparer();
    }
    for (size_t i = 0; i < connections_.size(); ++i) {
        Connection& c = connections_[i];
        const QByteArray name = QByteArray(channel) + "-send-" + QByteArray::number(static_cast<qulonglong>(i + 1));
        c.thread = std::thread([this, &c, name] {
            nameThisThread(name.constData());
            run(c);
        });
    }
}

DeliveryConnections::~DeliveryConnections()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a thread about to wait cannot miss it.
        stopping_ = true;
    }
    for (Connection& c : connections_)
        c.handed.notify_one();
    for (Connection& c : connections_)
        c.thread.join();
}

int DeliveryConnections::idle() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                          [](const Connection& c) { return c.state == State::Idle; }));
}

// Counts Ended connections too, until collect frees them. idle takes mutex_, so the caller must
// not hold it.
int DeliveryConnections::busy() const { return size() - idle(); }

void DeliveryConnections::send(Delivery delivery)
{
    Connection* c = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Needs an idle connection, as the result is used unchecked; callers look at idle first.
        c = &*std::find_if(connections_.begin(), connections_.end(),
                           [](const Connection& c) { return c.state == State::Idle; });
        c->delivery = std::move(delivery);
        c->state = State::Sending;
    }
    c->handed.notify_one();
}

std::vector<DeliveryConnections::Finished> DeliveryConnections::collect()
{
    std::unique_lock lock(mutex_);
    const auto anyBusy = [&] {
        return std::any_of(connections_.begin(), connections_.end(),
                           [](const Connection& c) { return c.state != State::Idle; });
    };
    // With nothing under way no thread would signal ended_, and the wait below would not end.
    if (!anyBusy())
        return {};
    ended_.wait(lock, [&] { return !finished_.empty(); });
    // Freed under the same lock that empties finished_, so an Idle connection has no result left
    // to collect.
    for (Connection& c : connections_)
        if (c.state == State::Ended)
            c.state = State::Idle;
    return std::exchange(finished_, {});
}

void DeliveryConnections::run(Connection& c)
{
    std::unique_lock lock(mutex_);
    while (true) {
        c.handed.wait(lock, [&] { return stopping_ || c.state == State::Sending; });
        // Sending is tested rather than stopping_, so a delivery already handed over is still sent
        // before the thread ends.
        if (c.state != State::Sending)
            return;
        Delivery d = std::move(*c.delivery);
        c.delivery.reset();
        lock.unlock();
        SendResult result;
        std::exception_ptr unprepared;
        std::optional<Delivery> prepared;
        try {
            if (c.prepare)
                prepared = c.prepare(d);
        } catch (const Failure&) {
            unprepared = std::current_exception();
        }
        // A delivery whose preparation failed skips the sender and comes back with the exception.
        // Otherwise the prepared copy is sent, while Finished carries the delivery as it was
        // handed over.
        if (!unprepared)
            result = c.sender->send(prepared ? *prepared : d);
        lock.lock();
        c.state = State::Ended;
        finished_.push_back(Finished{std::move(d), result, unprepared});
        ended_.notify_one();
    }
}

}  // namespace tavro::notify
