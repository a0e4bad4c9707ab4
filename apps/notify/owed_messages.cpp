// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/owed_messages.h"

#include "src/shared/logging.h"
#include "src/shared/notification_outcome.h"
#include "apps/notify/clock.h"
#include "apps/notify/notification_request.h"
#include "platform/hmi/variable_topics.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavro::notify {

std::vector<OwedMessage> reportMessages(const RequestReport& r, Standing standing)
{
    std::vector<OwedMessage> out;
    // The outcome variable holds what the panel shows: once a request is acknowledged, a later
    // delivery's news does not hide that, and once it escalated, neither does a step's delivery
    // being sent.
    const auto designation = requestDesignation(r.variable);
    const bool shown =
        r.state == QLatin1String("acknowledged") ||
        (standing != Standing::Acknowledged && !(standing == Standing::Escalated && r.state == QLatin1String("sent")));
    if (designation && shown) {
        // Who acknowledged is cut as the panel cuts a reason: it may hold whatever a recipient's
        // side made of it.
        NotificationOutcome outcome{r.key,
                                    r.state,
                                    printable(r.reason),
                                    shortOutcomeText(printable(r.by)),
                                    QString(),
                                    shortOutcomeText(printable(r.step))};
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
    if (!r.step.isEmpty())
        o.insert(QLatin1String("step"), shortOutcomeText(printable(r.step)));
    out.push_back(
        OwedMessage{0, hmi::notificationStatusTopic(r.panel), QJsonDocument(o).toJson(QJsonDocument::Compact), false});
    return out;
}

}  // namespace tavro::notify
