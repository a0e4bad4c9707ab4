// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/delivery_connections.h"
#include "apps/notify/delivery_sender.h"
#include "apps/notify/gateway_config.h"
#include "apps/notify/outbox.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tavro::notify {

// Sends the deliveries of one channel of an outbox whose time has come and settles each one:
// sent, due again after its back-off, or settled for good. The wait after failed attempt n is
// first * 2^(n-1) seconds, at most max; after the last of the configured attempts, or an answer
// that refuses for good, the delivery has failed, or is unconfirmed when an attempt ended after
// the peer had the whole message but before it answered. The deliveries go out over the
// channel's connections side by side; what their peers answered is committed in one transaction
// for every answer that has come in, while the connections go on with the next deliveries (a
// stop before the commit sends those answered again, under their keys); what the commit owes the
// panels and the log lines go to the report, for its own thread. Each channel's delivery thread runs one round after the other, so a peer that hangs
// holds up only its own channel; the time is the clock's.
class DeliveryDispatcher {
public:
    // After each commit: the messages it owes the panels (what became of their requests: "sent",
    // "failed" or "unconfirmed"), and what is to be logged about it; for another thread to do.
    using Report = std::function<void(std::vector<OwedMessage> owed, std::function<void()> log)>;

    // One connection per sender; the senders outlive the dispatcher. The outbox is read by the
    // thread that hands out; the commits go through one of their own, on a thread of their own
    // ("notify-mail-db", "notify-sms-db"). The preparer, when given, makes each connection's step
    // that prepares every attempt.
    DeliveryDispatcher(Outbox& outbox, Outbox& commits, Channel channel, const std::vector<DeliverySender*>& senders,
                       RetrySettings retry, const Clock& clock, Report report,
                       const DeliveryConnections::Preparer& preparer = {});
    ~DeliveryDispatcher();
    DeliveryDispatcher(const DeliveryDispatcher&) = delete;
    DeliveryDispatcher& operator=(const DeliveryDispatcher&) = delete;

    // Sends at most `limit` of the channel's deliveries due now, oldest first, including those
    // that become due while it runs, and stops handing out more once `stop` says so. Returns when
    // every send it began has been settled, with the time the channel's next pending delivery is
    // due; nullopt when none is pending.
    // Throws a Failure naming the outbox when it cannot be read or written, or an attempt cannot
    // be prepared (that delivery is owed as before).
    std::optional<std::int64_t> sendDue(int limit, const std::function<bool()>& stop);

private:
    // The commit thread: every answer handed over while the last commit ran goes into the next.
    void commitAll();
    void handOver(std::vector<DeliveryConnections::Finished> finished);
    // Commits the outcomes in one transaction, with the messages they owe, and hands those and
    // the log lines to the report. On the commit thread.
    void settle(const std::vector<DeliveryConnections::Finished>& finished);
    void keepConfirmed(const std::vector<DeliveryConnections::Finished>& finished);

    Outbox& outbox_;
    Outbox& commits_;
    Channel channel_;
    DeliveryConnections connections_;
    RetrySettings retry_;
    const Clock& clock_;
    Report report_;
    // Confirmed by their peer, but the outbox could not commit it (a full disk): committed
    // before anything else is sent, so that they are not sent again while the gateway runs.
    std::vector<Delivery> unrecorded_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    // Handed over and not committed yet; being committed.
    std::vector<DeliveryConnections::Finished> toCommit_;
    bool committing_ = false;
    // Deliveries whose outcomes are committed since the hand-out thread last looked.
    std::vector<std::int64_t> committed_;
    // The last commit that failed, for the hand-out thread to throw.
    std::exception_ptr failed_;
    std::thread committer_;
};

}  // namespace tavro::notify
