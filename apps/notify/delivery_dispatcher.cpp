#include "apps/notify/delivery_dispatcher.h"

#include "apps/notify/gateway_log.h"

#include <algorithm>
#include <cmath>

namespace tavro::notify {

DeliveryDispatcher::DeliveryDispatcher(Outbox& outbox, Channel channel, DeliverySender& sender, RetrySettings retry,
                                       const Clock& clock, Report report, Prepare prepare)
    : outbox_(outbox), channel_(channel), sender_(sender), retry_(retry), clock_(clock), report_(std::move(report)),
      prepare_(std::move(prepare))
{
}

std::optional<std::int64_t> DeliveryDispatcher::sendDue(int limit, const std::function<bool()>& stop)
{
    while (!unrecorded_.empty()) {
        outbox_.markSent(unrecorded_.front().id);
        const Delivery d = unrecorded_.front();
        unrecorded_.erase(unrecorded_.begin());
        confirmSent(d);
    }
    for (const Delivery& d : outbox_.due(channel_, limit)) {
        deliver(d);
        if (stop())
            break;
    }
    return outbox_.nextDue(channel_);
}

void DeliveryDispatcher::deliver(const Delivery& d)
{
    const SendResult result = sender_.send(prepare_ ? prepare_(d) : d);
    if (result.outcome == SendResult::Outcome::Sent) {
        // Nothing may stand between the peer's confirmation and this commit: a stop in between
        // sends the delivery again after the restart.
        try {
            outbox_.markSent(d.id);
        } catch (...) {
            unrecorded_.push_back(d);
            throw;
        }
        confirmSent(d);
        return;
    }
    const int attempts = d.attempts + 1;
    const int unconfirmed = d.unconfirmed + (result.outcome == SendResult::Outcome::Unconfirmed ? 1 : 0);
    const QString who = QStringLiteral("request %1 %2 #%3").arg(d.requestKey, d.plan.list).arg(d.plan.position);
    const QString what = QStringLiteral("%1 #%2").arg(d.plan.list).arg(d.plan.position);
    if (result.outcome != SendResult::Outcome::Permanent && attempts < retry_.attempts) {
        const double delay = std::min(retry_.maxSeconds, retry_.firstSeconds * std::pow(2.0, attempts - 1));
        outbox_.markRetry(d.id, attempts, unconfirmed, clock_.nowMs() + static_cast<std::int64_t>(delay * 1000),
                          result.error);
        logLine(QStringLiteral("panel %1: %2 attempt %3 %4: %5; next in %6 s")
                    .arg(d.panel, who)
                    .arg(attempts)
                    .arg(result.outcome == SendResult::Outcome::Unconfirmed ? QStringLiteral("unconfirmed")
                                                                            : QStringLiteral("failed"))
                    .arg(result.error)
                    .arg(delay, 0, 'f', 1));
        return;
    }
    outbox_.markFailed(d.id, attempts, unconfirmed, result.error);
    if (unconfirmed > 0) {
        // The peer had the whole message at least once without saying it took it: it may have
        // arrived, so this is not reported as failed. Every copy carried the same key.
        logLine(QStringLiteral("panel %1: %2 unconfirmed after %3 attempt(s), %4 of them may have arrived: %5")
                    .arg(d.panel, who)
                    .arg(attempts)
                    .arg(unconfirmed)
                    .arg(result.error));
        report_(
            d.panel, d.variable, d.requestKey, QStringLiteral("unconfirmed"),
            QStringLiteral("%1: may have arrived (%2 of %3 attempt(s) unconfirmed, each with the same id %4.%5): %6")
                .arg(what)
                .arg(unconfirmed)
                .arg(attempts)
                .arg(d.requestKey)
                .arg(d.plan.position)
                .arg(result.error));
        return;
    }
    logLine(QStringLiteral("panel %1: %2 failed for good after %3 attempt(s): %4")
                .arg(d.panel, who)
                .arg(attempts)
                .arg(result.error));
    report_(d.panel, d.variable, d.requestKey, QStringLiteral("failed"),
            QStringLiteral("%1: %2").arg(what, result.error));
}

void DeliveryDispatcher::confirmSent(const Delivery& d)
{
    logLine(QStringLiteral("panel %1: request %2 %3 #%4 sent")
                .arg(d.panel, d.requestKey, d.plan.list)
                .arg(d.plan.position));
    if (outbox_.requestState(d.requestKey) == QLatin1String("sent"))
        report_(d.panel, d.variable, d.requestKey, QStringLiteral("sent"), QString());
}

}  // namespace tavro::notify
