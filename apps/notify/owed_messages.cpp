#include "apps/notify/owed_messages.h"

#include "src/shared/logging.h"
#include "src/shared/notification_outcome.h"
#include "apps/notify/clock.h"
#include "apps/notify/notification_request.h"
#include "platform/hmi/variable_topics.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavro::notify {

std::vector<OwedMessage> reportMessages(const RequestReport& r, bool acknowledged)
{
    std::vector<OwedMessage> out;
    // The outcome variable holds what the panel shows: an escalation is no outcome, and once a
    // request is acknowledged, a later delivery's news does not hide that.
    const auto designation = requestDesignation(r.variable);
    if (designation && r.state != QLatin1String("escalated") &&
        (r.state == QLatin1String("acknowledged") || !acknowledged)) {
        // Who acknowledged is cut as the panel cuts a reason: it may hold whatever a recipient's
        // side made of it.
        NotificationOutcome outcome{r.key, r.state, printable(r.reason), shortOutcomeText(printable(r.by)), QString()};
        if (r.atMs > 0)
            outcome.at = isoUtc(r.atMs);
        out.push_back(OwedMessage{0, hmi::outcomeTopic(r.panel, outcomeVariable(*designation)),
                                  hmi::encodeVariablePayload(Value(encodeOutcome(outcome))), true});
    }
    if (r.state == QLatin1String("pending"))
        return out;
    QJsonObject o;
    o.insert(QLatin1String("request"), r.key);
    o.insert(QLatin1String("variable"), r.variable);
    o.insert(QLatin1String("state"), r.state);
    // A reason may quote what a panel or the broker sent.
    if (!r.reason.isEmpty())
        o.insert(QLatin1String("reason"), printable(r.reason));
    if (!r.by.isEmpty()) {
        o.insert(QLatin1String("by"), shortOutcomeText(printable(r.by)));
        o.insert(QLatin1String("at"), isoUtc(r.atMs));
    }
    out.push_back(
        OwedMessage{0, hmi::notificationStatusTopic(r.panel), QJsonDocument(o).toJson(QJsonDocument::Compact), false});
    return out;
}

}  // namespace tavro::notify
