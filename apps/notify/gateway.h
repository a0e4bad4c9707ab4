// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/broker_connection.h"
#include "apps/notify/acknowledgement_server.h"
#include "apps/notify/clock.h"
#include "apps/notify/delivery_worker.h"
#include "apps/notify/escalation.h"
#include "apps/notify/escalation_store.h"
#include "apps/notify/gateway_config.h"
#include "apps/notify/outbox.h"
#include "apps/notify/reporter.h"
#include "apps/notify/panel_rate_limit.h"

#include <QSet>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavro::notify {

// The notification gateway: takes the requests of every panel on the broker into the outbox
// and empties their variables, then sends what they ask for, mail and SMS each on its own
// delivery thread, retrying with back-off until each delivery is settled. What the broker sends
// at once is taken in one transaction; the gateway's own publications do not come back to it.
// Outcomes go to the log, to the panel's status topic and to the machine's outcome variable, owed
// in the outbox from the commit that decides them until the broker has them; the gateway's
// presence is a retained topic of its own. With acknowledgements configured, each mail carries
// a link and each SMS a reply code that the HTTP endpoint takes, and a request nobody
// acknowledges in time goes to the next step of its machine's escalation chain. Its times are
// the clock's, which outlives it.
class Gateway {
public:
    // Opens the outbox and starts the intake and delivery threads and the broker connection.
    // Throws a Failure naming the outbox when it cannot be opened.
    Gateway(GatewayConfig config, const Clock& clock);
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // The threads that have made no progress for longer than the time: "intake", "mail", "SMS";
    // none while all move. What the service manager's watchdog is fed by.
    QStringList stalled(std::chrono::steady_clock::duration longest) const;

private:
    // What the intake takes, in the order the broker sent it: a message, or the broker's
    // acknowledgement of a variable the gateway emptied, which counts as that variable seen empty.
    struct Received {
        hmi::BrokerConnection::Message message;
        bool ownEmpty = false;
    };
    struct Taken;

    void stopThreads();
    void receive(Received received);
    void purgeSettled();
    void intake();
    // Stores what a batch brings in one transaction and then empties the variables of the
    // requests taken. False when the outbox could not store it: then nothing of it is stored.
    bool takeBatch(const std::vector<Received>& batch);
    // With a shared outbox: out of the gateways' group on the broker while the intake cannot
    // store, back in once it can.
    void takePart(bool stored);
    // On the network thread: another gateway's presence.
    void otherGateway(const hmi::BrokerConnection::Message& m);
    // Of what could not be stored, what is tried again: every acknowledged empty, and the latest
    // message of each topic (a newer one replaces what the panel wrote before), in their order.
    static std::vector<Received> stillOwed(const std::vector<Received>& batch);
    RequestPlan plan(const QString& panel, const QString& designation, const QString& text) const;
    void announce(const Taken& taken);
    void empty(const QString& panel, const QString& variable);
    void reportAcknowledged(const EscalationStore::Acknowledgement& a);
    Delivery withAcknowledgement(EscalationStore& store, const Delivery& delivery) const;

    GatewayConfig config_;
    const Clock& clock_;
    // Used on the intake thread only.
    std::unique_ptr<Outbox> intake_;
    // Made before everything that reports, started once the connection it publishes on exists.
    std::unique_ptr<Reporter> reporter_;
    std::unique_ptr<DeliveryWorker> mail_;
    std::unique_ptr<DeliveryWorker> sms_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    // What the broker sent, in order, for the intake thread.
    std::deque<Received> incoming_;
    // Used on the intake thread only. What goes into the next batch before anything new, in
    // order: acknowledged empties that no commit has recorded yet (they wait for the next one),
    // and what the outbox could not store (a full disk), with only the latest message of each
    // topic. That is tried again each second, since the broker sends it again only on a new
    // connection, which may never come.
    std::vector<Received> carried_;
    std::int64_t retryAtMs_ = 0;  // on the clock's timeline
    // Used on the intake thread only: each panel's share of requests.
    PanelRateLimit rate_;
    // Topics whose failure to be stored is logged already: once per topic until it is stored.
    QSet<QByteArray> unstored_;
    // Used on the intake thread only: out of the gateways' group.
    bool withdrawn_ = false;
    Heartbeat intakeBeat_;
    // Used on the intake thread only: when settled requests past their retention are purged next.
    std::int64_t purgeAtMs_ = 0;
    std::thread intakeThread_;
    std::unique_ptr<hmi::BrokerConnection> connection_;
    // Used on the network thread only, with a shared outbox: the other gateways online.
    QSet<QByteArray> othersOnline_;
    std::unique_ptr<Escalation> escalation_;
    std::unique_ptr<AcknowledgementServer> acknowledgements_;
};

}  // namespace tavro::notify
