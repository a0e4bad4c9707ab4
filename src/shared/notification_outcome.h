// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <optional>

namespace tavro {

// What became of the last notification request of a machine, as the gateway puts it in the
// panel's process variable outcomeVariable(D), a text holding one JSON object:
//   {"request": KEY, "state": STATE, "reason": TEXT, "by": "Lena Koch", "at": "2025-03-30T01:30:00Z",
//    "step": "Shift lead"}
// STATE is "pending" (taken, not settled yet), "sent", "failed", "unconfirmed", "rejected",
// "escalated" (nobody acknowledged in time: a step of its escalation chain was notified) or
// "acknowledged"; reason only with "failed", "unconfirmed" and "rejected", by and at only with
// "acknowledged", step (the step's name) only with "escalated".
struct NotificationOutcome {
    QString request;
    QString state;
    QString reason;
    QString by;
    QString at;  // ISO 8601, UTC
    QString step;
};

// "Ch-1." + D + "_T_sms<.m" + D + "_outcome>": beside the request variable of machine D.
QString outcomeVariable(const QString& designation);
// "Ch-1." + D + "_T_sms<.m" + D + "_sms>": the notification request variable of machine D, which
// the notification control writes and the HMI side (the gateway) empties.
QString requestVariable(const QString& designation);
// Whether a variable's name is that of an outcome variable: the gateway's alone to write.
bool isOutcomeVariable(const QString& name);
// The longest reason, "by" or step a panel shows, in characters; a longer one is cut and ends in "…".
inline constexpr qsizetype shownOutcomeText = 80;
// A reason's or "by"'s beginning as the panel shows it and the gateway publishes it.
QString shortOutcomeText(const QString& text);
// True while a notification gateway is online; a panel whose HMI has no gateway lacks it.
QString gatewayOnlineVariable();

// The notification view's lines about the outcome, each a project text OCX-name + ".Notify." +
// the name; {reason}, {by}, {at} and {step} in them are filled in.
inline constexpr const char* notificationLines[] = {"Pending",  "Sent",      "Failed",       "Unconfirmed",
                                                    "Rejected", "Escalated", "Acknowledged", "NoGateway"};
QString notificationLineKey(const QString& ocxName, const char* line);

QString encodeOutcome(const NotificationOutcome& outcome);
// nullopt for a text that is not such an object.
std::optional<NotificationOutcome> decodeOutcome(const QString& text);

}  // namespace tavro
