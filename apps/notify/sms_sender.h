// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/delivery_sender.h"
#include "apps/notify/gateway_config.h"

#include <curl/curl.h>

#include <memory>

namespace tavro::notify {

// Posts {"to", "text", "id"} as JSON to an SMS gateway's HTTP endpoint, with the idempotency
// key also as the "Idempotency-Key" header and the token as a bearer token. 2xx is sent; 4xx
// other than 408 and 429 fails for good; no answer after the whole request went out is
// unconfirmed; anything else is retried. The connection to the endpoint is kept between requests
// while the endpoint keeps it; one sender serves one thread.
class HttpSmsSender : public DeliverySender {
public:
    HttpSmsSender(SmsSettings settings, int timeoutSeconds)
        : settings_(std::move(settings)), timeoutSeconds_(timeoutSeconds)
    {
    }
    SendResult send(const Delivery& delivery) override;

private:
    SmsSettings settings_;
    int timeoutSeconds_;
    std::unique_ptr<CURL, void (*)(CURL*)> curl_{nullptr, curl_easy_cleanup};
};

// Runs the configured command for each SMS, without a shell: the arguments are a list, and
// "{to}", "{text}" and "{id}" are replaced inside each in one pass, so a value is never read
// for placeholders. The command is started by the one process launcher: nothing of the gateway's
// open but standard input and error on /dev/null, no signal blocked and every signal at its
// default. Exit 0 is sent; 65 (bad data) and 67 (no such user) fail for good; running past the
// time-out is unconfirmed (it is ended, and may have sent); any other end is retried. The
// command's output is read and dropped, never kept: it may hold the number.
class CommandSmsSender : public DeliverySender {
public:
    // The time-out is the running process's, on the system's monotonic clock, as for every
    // program the launcher starts.
    CommandSmsSender(QStringList command, int timeoutSeconds)
        : command_(std::move(command)), timeoutSeconds_(timeoutSeconds)
    {
    }
    SendResult send(const Delivery& delivery) override;

private:
    QStringList command_;
    int timeoutSeconds_;
};

}  // namespace tavro::notify
