// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <optional>

namespace tavro::notify {

enum class Channel { Sms, Mail };
// How the outbox names a channel: "sms", "mail".
inline const char* channelName(Channel c) { return c == Channel::Sms ? "sms" : "mail"; }

// A request as the notification control writes it: a two-digit key prefix and "|", then the
// fault's kind word and number, a blank and the fault text, or nothing when the fault has no
// kind. "11|Alarm:123 Oil pressure low": first recipient list, SMS.
struct NotificationRequest {
    Channel channel = Channel::Sms;
    int list = 1;  // which of the machine's two lists for that channel: 1 or 2
    QString kindWord;  // "Alarm:", "Warning:", "BrandChange:" or empty
    QString number;  // decimal digits, empty with the kind word
    QString faultText;

    // "SMS 1", "SMS 2", "Mail 1", "Mail 2": the recipient list the key asks for.
    QString listName() const;
    // One line for an SMS or a mail subject: "M1 Alarm:123 Oil pressure low".
    QString summary(const QString& designation) const;
};

// Parses a request text. Returns the request, or nullopt and the reason in *problem.
std::optional<NotificationRequest> parseRequest(const QString& text, QString* problem);

// The machine designation D of a request variable "Ch-1." + D + "_T_sms<.m" + D + "_sms>";
// nullopt for every other variable. Letter case does not matter.
std::optional<QString> requestDesignation(const QString& variable);

}  // namespace tavro::notify
