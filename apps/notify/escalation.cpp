// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/escalation.h"

#include "apps/notify/notify_logging.h"
#include "src/shared/thread_name.h"
#include "src/shared/failure.h"

#include <algorithm>
#include <chrono>

namespace tavro::notify {

// Moves requests not acknowledged in time along their escalation chain, on a thread of its own.
// start() launches run(), which calls notifyDue() and then waits until the store's next due time,
// at most a second. For each due entry notifyDue() works out the recipients, advances the store,
// and only then wakes the delivery side and reports what is owed.
Escalation::Escalation(const OutboxSettings& outbox, const GatewayConfig& config, const Clock& clock, Wake wake, Report report)
    : config_(config), clock_(clock), store_(openEscalationStore(outbox, clock)), wake_(std::move(wake)),
      report_(std::move(report))
{
}

void Escalation::start()
{
    thread_ = std::thread([this] {
        nameThisThread("notify-escalate");
        run();
    });
}

Escalation::~Escalation()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Escalation::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        // Stays at this after a Failure, so the store is tried again a second later.
        std::int64_t waitMs = 1000;
        try {
            notifyDue();
            // An overdue time gives 0, one 5 s ahead gives 1000; only a stop ends the wait early,
            // so the cap bounds how late a new entry is seen.
            if (const auto next = store_->nextDue())
                waitMs = std::clamp<std::int64_t>(*next - clock_.nowMs(), 0, 1000);
        } catch (const Failure& f) {
            qCWarning(lcEscalation).noquote() << f.description();
        }
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return stopping_; });
    }
}

void Escalation::notifyDue()
{
    for (const EscalationStore::Due& e : store_->due()) {
        const auto& chain = config_.escalation(e.entry);
        const int step = e.step + 1;
        const std::int64_t now = clock_.nowMs();
        // Who is on duty goes by the plant's wall clock; when the next step is due, by the timeline.
        const std::vector<Recipient> recipients = config_.stepRecipients(e.entry, step, e.channel, clock_.wallMs());
        std::optional<std::int64_t> next;
        // Steps count from 1 and the chain from 0, so chain[step] is the step after this one: in a
        // chain of two, step 1 schedules chain[1] and step 2 leaves next empty.
        if (step < static_cast<int>(chain.size()))
            next = now + static_cast<std::int64_t>(chain[static_cast<size_t>(step)].afterSeconds * 1000);
        const QString reason = recipients.empty()
                                   ? QStringLiteral("escalation %1: nobody to notify (no one on duty)").arg(step)
                                   : QStringLiteral("escalation %1: %2 recipient(s)").arg(step).arg(recipients.size());
        auto owed = store_->advance(e, step, config_.stepName(e.entry, step), recipients, next, reason,
                                    config_.acknowledgement.expirySeconds);
        if (!owed)
            continue;
        qCInfo(lcEscalation).noquote()
            << QStringLiteral("panel %1: request %2 not acknowledged in time, %3").arg(e.panel, e.key, reason);
        // A step without recipients is still advanced and reported, so the chain goes on; there is
        // just nothing to wake the channel for.
        if (!recipients.empty())
            wake_(e.channel);
        report_(std::move(*owed));
    }
}

}  // namespace tavro::notify
