#pragma once

#include "apps/notify/outbox.h"

#include <QString>

namespace tavro::notify {

struct SendResult {
    enum class Outcome { Sent, Retry, Permanent };
    Outcome outcome = Outcome::Retry;
    // For the log and the status topic: never an address, a password or a token.
    QString error;
};

// One way of sending a delivery (SMTP, an SMS gateway). The idempotency key of the request
// goes along, so a peer that sees it twice can drop the second.
class DeliverySender {
public:
    virtual ~DeliverySender() = default;
    virtual SendResult send(const Delivery& delivery) = 0;
};

}  // namespace tavro::notify
