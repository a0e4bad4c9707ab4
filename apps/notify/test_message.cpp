// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/test_message.h"

#include "apps/notify/delivery_sender.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUuid>

namespace tavro::notify {

// Sends one message built on the spot to a mail address or phone number and turns the sender's
// result into an outcome and a line for the user. The form of the recipient chooses the channel,
// and the channel decides which settings must be present. The early returns leave the outcome at
// its default, NotSent, so they set just the line. The message goes through the same sender
// interface as a delivery, with its plan filled in by hand.
TestMessageResult sendTestMessage(const GatewayConfig& config, const QString& recipient, const Clock& clock)
{
    TestMessageResult r;
    const bool mail = isMailAddress(recipient);
    if (!mail && !isPhoneNumber(recipient)) {
        r.line = QStringLiteral("the test recipient is neither one mail address (name@domain) nor a phone number");
        return r;
    }
    const QString channel = mail ? QStringLiteral("test mail") : QStringLiteral("test SMS");
    // The && belongs to the SMS side alone: SMS is refused when both the URL and the command are
    // empty, so one of them is enough.
    if (mail ? config.mail.url.isEmpty() : config.sms.url.isEmpty() && config.sms.command.isEmpty()) {
        r.line = QStringLiteral("%1 not sent: no %2 configured")
                     .arg(channel, mail ? QStringLiteral("mail server") : QStringLiteral("SMS gateway"));
        return r;
    }
    const QString person = config.recipient(recipient).name;
    const QString when = QDateTime::fromMSecsSinceEpoch(clock.wallMs(), config.zone).toString(Qt::ISODate);
    Delivery d;
    // A key of its own, so that a provider never takes it for a delivery's.
    d.key = QStringLiteral("test-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    d.requestKey = d.key;
    d.plan.channel = mail ? Channel::Mail : Channel::Sms;
    d.plan.list = QStringLiteral("test");
    d.plan.position = 1;
    d.plan.recipient = recipient;
    d.plan.subject = QStringLiteral("tavro-notify test message");
    // A recipient without a name in the configuration gets the text without the "for" part.
    d.plan.body = person.isEmpty() ? QStringLiteral("tavro-notify test message")
                                   : QStringLiteral("tavro-notify test message for %1").arg(person);
    d.plan.body += QStringLiteral(" from %1 at %2: the plant's notifications reach you this way.\n")
                       .arg(QSysInfo::machineHostName(), when);
    const SendResult sent = makeSender(config, d.plan.channel, clock)->send(d);
    switch (sent.outcome) {
    case SendResult::Outcome::Sent:
        r.outcome = TestMessageResult::Outcome::Sent;
        r.line = QStringLiteral("%1 sent").arg(channel);
        break;
    case SendResult::Outcome::Unconfirmed:
        r.outcome = TestMessageResult::Outcome::Unconfirmed;
        r.line = QStringLiteral("%1 may have arrived (no answer after it went out): %2").arg(channel, sent.error);
        break;
    // Nothing here tries again, so a failure that could be retried also ends as NotSent, the
    // default outcome.
    case SendResult::Outcome::Retry:
    case SendResult::Outcome::Permanent: r.line = QStringLiteral("%1 not sent: %2").arg(channel, sent.error); break;
    }
    return r;
}

}  // namespace tavro::notify
