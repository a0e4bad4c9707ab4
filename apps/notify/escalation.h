// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/escalation_store.h"
#include "apps/notify/gateway_config.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tavro::notify {

// Notifies the next step of each escalation that nobody acknowledged in time, on a thread of
// its own with its own connection to the outbox. The steps' deliveries go into the outbox like
// any other, and the channel's delivery thread is woken to send them. It looks at the outbox at
// least once a second, so that a clock that jumps (a test's, or the system's after a
// correction) is followed without waiting for the time the last look expected.
class Escalation {
public:
    // Wakes the delivery thread of a channel.
    using Wake = std::function<void(Channel)>;
    // After the commit of a step: the messages it owes the panel (its status says the request was
    // escalated), for another thread to publish.
    using Report = std::function<void(std::vector<OwedMessage> owed)>;

    // Throws a Failure naming the outbox when it cannot be opened. The configuration and the
    // clock outlive it. Its thread begins with start(), once everything wake and report use
    // exists.
    Escalation(const OutboxSettings& outbox, const GatewayConfig& config, const Clock& clock, Wake wake, Report report);
    void start();
    ~Escalation();
    Escalation(const Escalation&) = delete;
    Escalation& operator=(const Escalation&) = delete;

private:
    void run();
    void notifyDue();

    const GatewayConfig& config_;
    const Clock& clock_;
    std::unique_ptr<EscalationStore> store_;
    Wake wake_;
    Report report_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tavro::notify
