// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/delivery_sender.h"
#include "apps/notify/gateway_config.h"

#include <curl/curl.h>

#include <memory>

namespace tavro::notify {

// Sends a delivery as a plain-text mail over SMTP (libcurl), one recipient per mail. The
// Message-ID carries the idempotency key. A 5xx answer of the server fails for good; no answer
// after the whole mail was sent is unconfirmed; anything else (no connection, 4xx, time-out
// before the end of the data) is retried. The connection to the server is kept between
// mails; one sender serves one thread.
class MailSender : public DeliverySender {
public:
    // The mail's Date is the clock's wall time; the clock outlives the sender.
    MailSender(MailSettings settings, int timeoutSeconds, const Clock& clock)
        : settings_(std::move(settings)), timeoutSeconds_(timeoutSeconds), clock_(clock)
    {
    }
    SendResult send(const Delivery& delivery) override;

private:
    MailSettings settings_;
    int timeoutSeconds_;
    const Clock& clock_;
    std::unique_ptr<CURL, void (*)(CURL*)> curl_{nullptr, curl_easy_cleanup};
};

}  // namespace tavro::notify
