// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/gateway_config.h"

#include <QString>

namespace tavro::notify {

// What became of a test message: sent (the peer confirmed it), may have arrived (the attempt
// ended after the peer had it all, unconfirmed), or not sent; with a line that says so and why.
struct TestMessageResult {
    enum class Outcome { Sent, Unconfirmed, NotSent };
    Outcome outcome = Outcome::NotSent;
    QString line;
};

// Sends one test message, in one attempt, to a mail address (through the mail server) or a phone
// number (through the SMS gateway) of the configuration, without an outbox and without a broker,
// so that a mail server, an SMS gateway and a recipient's address can be tried before the first
// fault. The line names the channel, never the address or number.
TestMessageResult sendTestMessage(const GatewayConfig& config, const QString& recipient, const Clock& clock);

}  // namespace tavro::notify
