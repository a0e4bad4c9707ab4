// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/gateway_config.h"
#include "apps/notify/outbox.h"

#include <QString>

#include <memory>

namespace tavro::notify {

struct SendResult {
    // Unconfirmed: the attempt ended after the peer had the whole message and before it
    // answered (a time-out, a dropped connection), so the message may have arrived. It is tried
    // again like Retry, with the same idempotency key.
    enum class Outcome { Sent, Retry, Unconfirmed, Permanent };
    Outcome outcome = Outcome::Retry;
    // For the log and the status topic: never an address, a password or a token.
    QString error;
};

// One way of sending a delivery (SMTP, an SMS gateway). The delivery's idempotency key goes
// along, so a peer that sees it twice can drop the second; every attempt of a delivery sends the
// same text under it.
class DeliverySender {
public:
    virtual ~DeliverySender() = default;
    virtual SendResult send(const Delivery& delivery) = 0;
};

// A sender of a channel as the configuration has it: the mail server for mail; the SMS gateway's
// endpoint, or its command, for SMS.
std::unique_ptr<DeliverySender> makeSender(const GatewayConfig& config, Channel channel, const Clock& clock);

}  // namespace tavro::notify
