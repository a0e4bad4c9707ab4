// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/escalation_store.h"
#include "apps/notify/gateway_config.h"

#include <functional>
#include <memory>

namespace tavro::notify {

// The gateway's HTTP endpoint for acknowledgements, libmicrohttpd on a thread of its own with
// its own connection to the outbox, plain or TLS as the settings say:
//   GET  /ack/TOKEN   a page that says what the notification was and asks to confirm; it uses
//                     nothing up, so a mail client or scanner that fetches links ahead does not
//                     acknowledge anything
//   POST /ack/TOKEN   acknowledges (the page's button): 200, or 410 for a link used before or
//                     expired, 404 for one never issued
//   POST /sms/reply   an SMS gateway's inbound webhook: {"from": NUMBER, "text": REPLY} as JSON
//                     or a form, with "Authorization: Bearer WEBHOOK_TOKEN"; answers
//                     {"result": "acknowledged" | "already acknowledged" | "used" | "expired" |
//                     "unknown" | "locked"}; 401 without the token, and always while none is
//                     configured; 429 while the number is locked out after wrong codes
// Every request is bounded before it costs anything: the bearer and the body's announced size
// are checked when the headers are in, before a byte of the body is read (401, 413); the
// request line and headers must fit the connection's memory (431); the connections at once,
// per client address, the idle time and the time one request may take are capped. Neither the
// tokens nor the numbers reach the log.
class AcknowledgementServer {
public:
    using Acknowledged = std::function<void(const EscalationStore::Acknowledgement&)>;

    // Listens on at most `connections` connections at once (fewer than the settings allow when
    // the caller keeps descriptors for itself), or throws a Failure naming the address, the
    // certificate or the key when it cannot. The clock outlives it; the handler runs on the
    // server's thread.
    AcknowledgementServer(const AcknowledgementSettings& settings, const OutboxSettings& outbox, const Clock& clock,
                          Acknowledged acknowledged, int connections);
    ~AcknowledgementServer();
    AcknowledgementServer(const AcknowledgementServer&) = delete;
    AcknowledgementServer& operator=(const AcknowledgementServer&) = delete;

    struct Running;

private:
    std::unique_ptr<Running> running_;
};

}  // namespace tavro::notify
