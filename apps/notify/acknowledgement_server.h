#pragma once

#include "apps/notify/clock.h"
#include "apps/notify/escalation_store.h"
#include "apps/notify/gateway_config.h"

#include <functional>
#include <memory>

class QThread;

namespace tavro::notify {

// The gateway's HTTP endpoint for acknowledgements, Qt's HTTP server on a thread of its own
// with its own connection to the outbox:
//   GET  /ack/TOKEN   a page that says what the notification was and asks to confirm; it uses
//                     nothing up, so a mail client or scanner that fetches links ahead does not
//                     acknowledge anything
//   POST /ack/TOKEN   acknowledges (the page's button): 200, or 410 for a link used before or
//                     expired, 404 for one never issued
//   POST /sms/reply   an SMS gateway's inbound webhook: {"from": NUMBER, "text": REPLY} as JSON
//                     or a form, with "Authorization: Bearer WEBHOOK_TOKEN"; answers
//                     {"result": "acknowledged" | "already acknowledged" | "used" | "expired" |
//                     "unknown"}; 401 without the token, and always while none is configured
// Neither the tokens nor the numbers reach the log.
class AcknowledgementServer {
public:
    using Acknowledged = std::function<void(const EscalationStore::Acknowledgement&)>;

    // Listens, or throws a Failure naming the address when it cannot. The clock outlives it;
    // the handler runs on the server's thread.
    AcknowledgementServer(const AcknowledgementSettings& settings, const OutboxSettings& outbox, const Clock& clock,
                          Acknowledged acknowledged);
    ~AcknowledgementServer();
    AcknowledgementServer(const AcknowledgementServer&) = delete;
    AcknowledgementServer& operator=(const AcknowledgementServer&) = delete;

private:
    std::unique_ptr<QThread> thread_;
};

}  // namespace tavro::notify
