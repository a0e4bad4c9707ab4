// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/delivery_sender.h"

#include "apps/notify/mail_sender.h"
#include "apps/notify/sms_sender.h"

namespace tavro::notify {

// Builds the sender for one connection of a channel, chosen by channel and configuration, and
// hands each kind the same configured time-out.
std::unique_ptr<DeliverySender> makeSender(const GatewayConfig& config, Channel channel, const Clock& clock)
{
    const int timeout = config.retry.timeoutSeconds;
    if (channel == Channel::Mail)
        return std::make_unique<MailSender>(config.mail, timeout, clock);
    // A configured command wins over the HTTP endpoint, which is used only when the command is
    // empty.
    if (!config.sms.command.isEmpty())
        return std::make_unique<CommandSmsSender>(config.sms.command, timeout);
    return std::make_unique<HttpSmsSender>(config.sms, timeout);
}

}  // namespace tavro::notify
