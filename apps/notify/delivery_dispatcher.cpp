#include "apps/notify/delivery_dispatcher.h"

#include "apps/notify/gateway_log.h"

#include <algorithm>
#include <cmath>

namespace tavro::notify {

DeliveryDispatcher::DeliveryDispatcher(Outbox& outbox, DeliverySender& mail, DeliverySender& sms, RetrySettings retry,
                                       const Clock& clock, Report report)
    : outbox_(outbox), mail_(mail), sms_(sms), retry_(retry), clock_(clock), report_(std::move(report))
{
}

std::optional<std::int64_t> DeliveryDispatcher::sendDue(int limit, const std::function<bool()>& stop)
{
    for (const Delivery& d : outbox_.due(limit)) {
        deliver(d);
        if (stop())
            break;
    }
    return outbox_.nextDue();
}

void DeliveryDispatcher::deliver(const Delivery& d)
{
    DeliverySender& sender = d.plan.channel == Channel::Mail ? mail_ : sms_;
    const SendResult result = sender.send(d);
    const int attempts = d.attempts + 1;
    const QString who = QStringLiteral("request %1 %2 #%3").arg(d.requestKey, d.plan.list).arg(d.plan.position);
    bool settled = false;
    switch (result.outcome) {
    case SendResult::Outcome::Sent:
        outbox_.markSent(d.id);
        logLine(QStringLiteral("panel %1: %2 sent").arg(d.panel, who));
        settled = true;
        break;
    case SendResult::Outcome::Retry:
        if (attempts < retry_.attempts) {
            const double delay = std::min(retry_.maxSeconds, retry_.firstSeconds * std::pow(2.0, attempts - 1));
            outbox_.markRetry(d.id, attempts, clock_.nowMs() + static_cast<std::int64_t>(delay * 1000), result.error);
            logLine(QStringLiteral("panel %1: %2 attempt %3 failed: %4; next in %5 s")
                        .arg(d.panel, who)
                        .arg(attempts)
                        .arg(result.error)
                        .arg(delay, 0, 'f', 1));
            break;
        }
        [[fallthrough]];
    case SendResult::Outcome::Permanent:
        outbox_.markFailed(d.id, attempts, result.error);
        logLine(QStringLiteral("panel %1: %2 failed for good after %3 attempt(s): %4")
                    .arg(d.panel, who)
                    .arg(attempts)
                    .arg(result.error));
        report_(d.panel, d.variable, d.requestKey, QStringLiteral("failed"),
                QStringLiteral("%1 #%2: %3").arg(d.plan.list).arg(d.plan.position).arg(result.error));
        break;
    }
    if (settled && outbox_.requestState(d.requestKey) == QLatin1String("sent"))
        report_(d.panel, d.variable, d.requestKey, QStringLiteral("sent"), QString());
}

}  // namespace tavro::notify
