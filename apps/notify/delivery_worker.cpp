// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/delivery_worker.h"

#include "src/shared/failure.h"
#include "apps/notify/notify_logging.h"
#include "src/shared/thread_name.h"

#include <chrono>

namespace tavro::notify {

namespace {

// Runs one channel's rounds of sending on a thread that sleeps between them. start() launches
// run(), which calls the dispatcher's sendDue() and takes from its answer how long to sleep;
// wake() and the destructor cut the sleep short through flags shared under mutex_. The dispatcher
// borrows raw pointers to senders the worker owns, so these must outlive it.
std::vector<DeliverySender*> each(const std::vector<std::unique_ptr<DeliverySender>>& senders)
{
    std::vector<DeliverySender*> out;
    for (const auto& s : senders)
        out.push_back(s.get());
    return out;
}

}  // namespace

DeliveryWorker::DeliveryWorker(const OutboxSettings& outbox, Channel channel,
                               std::vector<std::unique_ptr<DeliverySender>> senders, RetrySettings retry,
                               const Clock& clock, DeliveryDispatcher::Report report,
                               const DeliveryConnections::Preparer& preparer)
    : clock_(clock), outbox_(openOutbox(outbox, clock)), commits_(openOutbox(outbox, clock)),
      senders_(std::move(senders)),
      dispatcher_(*outbox_, *commits_, channel, each(senders_), retry, clock, std::move(report), preparer),
      channel_(channel)
{
}

void DeliveryWorker::start()
{
    thread_ = std::thread([this] {
        nameThisThread(channel_ == Channel::Mail ? "notify-mail" : "notify-sms");
        run();
    });
}

DeliveryWorker::~DeliveryWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void DeliveryWorker::wake()
{
    {
        std::lock_guard lock(mutex_);
        work_ = true;
    }
    wake_.notify_all();
}

void DeliveryWorker::run()
{
    // Asked between the steps of a round of sends: each answer is progress.
    const auto stopping = [this] {
        heartbeat_.beat();
        std::lock_guard stop(mutex_);
        return stopping_;
    };
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Cleared before the round, not after: a wake() that comes while sendDue() runs then
        // leaves work_ set, and another round follows at once.
        work_ = false;
        // sendDue() calls stopping(), which locks mutex_ itself, so holding it here would
        // deadlock.
        lock.unlock();
        std::optional<std::int64_t> next;
        try {
            next = dispatcher_.sendDue(1000, stopping);
        } catch (const Failure& f) {
            // The outbox cannot be read or written (a full disk): try again shortly; what was
            // owed is still owed.
            qCWarning(lcDelivery).noquote() << f.description();
            next = clock_.nowMs() + 1000;
        }
        lock.lock();
        if (stopping_ || work_)
            continue;
        const std::int64_t now = clock_.nowMs();
        // Already due again, for instance because the round ended at its 1000 deliveries: go on
        // without sleeping.
        if (next && *next <= now)
            continue;
        // With next 1500 ms ahead the sleep is 1500 ms; with nothing pending it is 60 s.
        const auto until = std::chrono::steady_clock::now() +
                           (next ? std::chrono::milliseconds(*next - now) : std::chrono::milliseconds(60000));
        // Sleeps in slices of at most Heartbeat::waitingBeat, so that the heartbeat goes on
        // through a long wait.
        while (!stopping_ && !work_ && std::chrono::steady_clock::now() < until) {
            heartbeat_.beat();
            wake_.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + Heartbeat::waitingBeat),
                             [&] { return stopping_ || work_; });
        }
    }
}

}  // namespace tavro::notify
