// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/delivery_dispatcher.h"

#include "apps/notify/notify_logging.h"

#include <QSet>

#include "src/shared/thread_name.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tavro::notify {

DeliveryDispatcher::DeliveryDispatcher(Outbox& outbox, Outbox& commits, Channel channel,
                                       const std::vector<DeliverySender*>& senders, RetrySettings retry,
                                       const Clock& clock, Report report, const DeliveryConnections::Preparer& preparer)
    : outbox_(outbox), commits_(commits), channel_(channel), connections_(senders, preparer, channelName(channel)), retry_(retry),
      clock_(clock), report_(std::move(report))
{
    committer_ = std::thread([this] {
        nameThisThread(channel_ == Channel::Mail ? "notify-mail-db" : "notify-sms-db");
        commitAll();
    });
}

DeliveryDispatcher::~DeliveryDispatcher()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    committer_.join();
}

void DeliveryDispatcher::handOver(std::vector<DeliveryConnections::Finished> finished)
{
    {
        std::lock_guard lock(mutex_);
        for (auto& f : finished)
            toCommit_.push_back(std::move(f));
    }
    changed_.notify_all();
}

void DeliveryDispatcher::commitAll()
{
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !toCommit_.empty(); });
        if (toCommit_.empty())
            return;
        std::vector<DeliveryConnections::Finished> batch = std::exchange(toCommit_, {});
        committing_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            settle(batch);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        committing_ = false;
        for (const auto& f : batch)
            committed_.push_back(f.delivery.id);
        if (failure)
            failed_ = failure;
        changed_.notify_all();
    }
}

std::optional<std::int64_t> DeliveryDispatcher::sendDue(int limit, const std::function<bool()>& stop)
{
    // The commit thread is idle between rounds: what it could not record goes first, here.
    if (!unrecorded_.empty()) {
        std::vector<DeliveryConnections::Finished> confirmed;
        for (Delivery& d : unrecorded_)
            confirmed.push_back({std::move(d), SendResult{SendResult::Outcome::Sent, QString()}});
        unrecorded_.clear();
        settle(confirmed);
    }
    // Due and not settled yet: waiting for a connection, being sent, or being committed.
    std::deque<Delivery> waiting;
    QSet<std::int64_t> underWay;
    int handed = 0;
    // The first attempt that could not be prepared, or commit that failed: nothing more goes
    // out, and once the sends under way are settled it is thrown.
    std::exception_ptr failure;
    const auto fetch = [&] {
        const int wanted = std::min(limit - handed - static_cast<int>(waiting.size()), 8 * connections_.size());
        if (wanted <= 0)
            return;
        for (Delivery& d : outbox_.due(channel_, static_cast<int>(underWay.size()) + wanted)) {
            if (!underWay.contains(d.id)) {
                underWay.insert(d.id);
                waiting.push_back(std::move(d));
            }
        }
    };
    const auto handOut = [&] {
        while (!waiting.empty() && handed < limit && connections_.idle() > 0 && !failure && !stop()) {
            connections_.send(std::move(waiting.front()));
            waiting.pop_front();
            ++handed;
        }
    };
    // What the commit thread has done since the last look; true while it has work.
    const auto committedSoFar = [&](bool wait) {
        std::unique_lock lock(mutex_);
        if (wait)
            changed_.wait(lock, [&] { return toCommit_.empty() && !committing_; });
        for (const std::int64_t id : std::exchange(committed_, {}))
            underWay.remove(id);
        if (failed_ && !failure)
            failure = std::exchange(failed_, nullptr);
        return !toCommit_.empty() || committing_;
    };
    while (true) {
        const bool committing = committedSoFar(false);
        if (static_cast<int>(waiting.size()) < connections_.size() && !failure && !stop()) {
            try {
                fetch();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        handOut();
        if (connections_.busy() > 0) {
            // The connections go on with what is waiting while their answers are committed: all
            // that came in meanwhile in the next commit. What is being committed stays under way,
            // so that it is not fetched again before its outcome is stored.
            std::vector<DeliveryConnections::Finished> finished = connections_.collect();
            for (const auto& f : finished)
                if (f.unprepared && !failure)
                    failure = f.unprepared;
            std::erase_if(finished, [&](const auto& f) {
                if (f.unprepared)
                    underWay.remove(f.delivery.id);
                return f.unprepared != nullptr;
            });
            handOver(std::move(finished));
            continue;
        }
        if (committing) {
            committedSoFar(true);
            continue;
        }
        if (waiting.empty() || failure || stop() || handed >= limit)
            break;
    }
    if (failure)
        std::rethrow_exception(failure);
    return outbox_.nextDue(channel_);
}

// Keeps only Sent outcomes: sending those again would repeat a message, while the others can be
// tried again from what the outbox holds.
void DeliveryDispatcher::keepConfirmed(const std::vector<DeliveryConnections::Finished>& finished)
{
    for (const auto& f : finished)
        if (f.result.outcome == SendResult::Outcome::Sent)
            unrecorded_.push_back(f.delivery);
}

void DeliveryDispatcher::settle(const std::vector<DeliveryConnections::Finished>& finished)
{
    // What is logged once the outcomes are committed, and the messages they owe the panels.
    std::vector<std::function<void()>> logs;
    std::vector<OwedMessage> owed;
    try {
        Outbox::Transaction transaction(commits_);
        const auto owe = [&](const Delivery& d, const QString& state, const QString& reason) {
            for (OwedMessage& m : commits_.owe(RequestReport{d.panel, d.variable, d.requestKey, state, reason, {}, 0}))
                owed.push_back(std::move(m));
        };
        // Sent now: their requests are reported sent once all of theirs are.
        std::vector<const Delivery*> sent;
        for (const auto& f : finished) {
            const Delivery& d = f.delivery;
            const SendResult& result = f.result;
            if (result.outcome == SendResult::Outcome::Sent) {
                // Nothing stands between the peer's confirmation and this commit but the other
                // answers committed with it and the sends begun meanwhile: a stop in between
                // sends the delivery again after the restart, under the same key.
                commits_.markSent(d.id);
                sent.push_back(&d);
                continue;
            }
            const int attempts = d.attempts + 1;
            const int unconfirmed = d.unconfirmed + (result.outcome == SendResult::Outcome::Unconfirmed ? 1 : 0);
            const QString who = QStringLiteral("request %1 %2 #%3").arg(d.requestKey, d.plan.list).arg(d.plan.position);
            const QString what = QStringLiteral("%1 #%2").arg(d.plan.list).arg(d.plan.position);
            const QString error = result.error;
            if (result.outcome != SendResult::Outcome::Permanent && attempts < retry_.attempts) {
                const double delay = std::min(retry_.maxSeconds, retry_.firstSeconds * std::pow(2.0, attempts - 1));
                commits_.markRetry(d.id, attempts, unconfirmed, clock_.nowMs() + static_cast<std::int64_t>(delay * 1000),
                                  error);
                const QString how = result.outcome == SendResult::Outcome::Unconfirmed ? QStringLiteral("unconfirmed")
                                                                                       : QStringLiteral("failed");
                logs.push_back([=, panel = d.panel] {
                    qCWarning(lcDelivery).noquote() << QStringLiteral("panel %1: %2 attempt %3 %4: %5; next in %6 s")
                                .arg(panel, who)
                                .arg(attempts)
                                .arg(how, error)
                                .arg(delay, 0, 'f', 1);
                });
                continue;
            }
            commits_.markFailed(d.id, attempts, unconfirmed, error);
            if (unconfirmed > 0) {
                // The peer had the whole message at least once without saying it took it: it may
                // have arrived, so this is not reported as failed. Every copy carried the same key.
                owe(d, QStringLiteral("unconfirmed"),
                    QStringLiteral(
                        "%1: may have arrived (%2 of %3 attempt(s) unconfirmed, each with the same id %4): %5")
                        .arg(what)
                        .arg(unconfirmed)
                        .arg(attempts)
                        .arg(d.key, error));
                logs.push_back([=, panel = d.panel] {
                    qCWarning(lcDelivery).noquote() << 
                        QStringLiteral("panel %1: %2 unconfirmed after %3 attempt(s), %4 of them may have arrived: %5")
                            .arg(panel, who)
                            .arg(attempts)
                            .arg(unconfirmed)
                            .arg(error);
                });
                continue;
            }
            owe(d, QStringLiteral("failed"), QStringLiteral("%1: %2").arg(what, error));
            logs.push_back([=, panel = d.panel] {
                qCWarning(lcDelivery).noquote() << QStringLiteral("panel %1: %2 failed for good after %3 attempt(s): %4")
                            .arg(panel, who)
                            .arg(attempts)
                            .arg(error);
            });
        }
        QSet<QString> reported;
        for (const Delivery* d : sent) {
            if (!reported.contains(d->requestKey) && commits_.requestState(d->requestKey) == QLatin1String("sent")) {
                reported.insert(d->requestKey);
                owe(*d, QStringLiteral("sent"), QString());
            }
            logs.push_back([panel = d->panel, key = d->requestKey, list = d->plan.list, position = d->plan.position] {
                qCInfo(lcDelivery).noquote() << QStringLiteral("panel %1: request %2 %3 #%4 sent").arg(panel, key, list).arg(position);
            });
        }
        transaction.commit();
    } catch (...) {
        keepConfirmed(finished);
        throw;
    }
    report_(std::move(owed), [logs = std::move(logs)] {
        for (const auto& log : logs)
            log();
    });
}

}  // namespace tavro::notify
