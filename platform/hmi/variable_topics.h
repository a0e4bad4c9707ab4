// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavro::hmi {

// How process variables lie on an MQTT broker.
//
// Topic: "tavro/<panel>/var/<name>", one retained message per variable. Panel and name are
// escaped so that each is exactly one topic level: every byte of their UTF-8 form outside the
// printable ASCII range, and the bytes '%', '/', '+' and '#', become "%XX" (upper-case hex).
// "Ch-1.intern<.hilfe_fehler>" stays as it is; "a/b" becomes "a%2Fb"; "Öl" becomes "%C3%96l".
//
// Payload: a small JSON object with the type and the value:
//   {"type":"number","value":42}   {"type":"text","value":"11|Alarm:123 Oil pressure low"}
//   {"type":"boolean","value":true}   {"type":"empty"}   {"type":"null"}
// An empty retained payload removes the variable from the broker.
QString escapeTopicLevel(const QString& text);
// The inverse; nullopt when the level holds a bad escape or is not UTF-8.
std::optional<QString> unescapeTopicLevel(const QByteArray& level);

QByteArray variableTopic(const QString& panel, const QString& name);
// "tavro/<panel>/var/#": every variable of one panel.
QByteArray panelVariablesFilter(const QString& panel);
// "tavro/+/var/+": every variable of every panel.
QByteArray allVariablesFilter();
// "tavro/<panel>/notify/status": what a notification gateway reports about a panel's requests.
QByteArray notificationStatusTopic(const QString& panel);
// "tavro/notify/online/<gateway>": the presence of one of the plant's notification gateways,
// retained, in the payload form of a boolean variable: true while it is connected, false once it
// has gone (its last will when it went without a word). Each panel's broker variables show
// whether any gateway is online as gatewayOnlineVariable().
QByteArray gatewayPresenceTopic(const QString& gateway);
// "tavro/notify/online/+": every gateway's presence.
QByteArray gatewayPresenceFilter();
// "tavro/<panel>/event/key": the codes the panel hands to the HMI's key operation, one message
// per press, not retained (a momentary event, gone for whoever was not listening):
// {"code":1209}.
QByteArray keyEventTopic(const QString& panel);
QByteArray encodeKeyEventPayload(std::int32_t code);

struct VariableAddress {
    QString panel;
    QString name;
};
// Panel and variable of a variable topic; nullopt for any other topic.
std::optional<VariableAddress> parseVariableTopic(const QByteArray& topic);

// "tavro/<panel>/notify/outcome/<name>": a variable only the notification gateway writes (the
// outcome of a machine's last request), retained, in the payload form of a variable. Apart from
// the panel's own variables, so that the access list lets the panel read it and not write it;
// the panel's broker variables show it under its name.
QByteArray outcomeTopic(const QString& panel, const QString& name);
// "tavro/<panel>/notify/outcome/+".
QByteArray panelOutcomesFilter(const QString& panel);
// Panel and variable of an outcome topic; nullopt for any other topic.
std::optional<VariableAddress> parseOutcomeTopic(const QByteArray& topic);

QByteArray encodeVariablePayload(const Value& value);
// The largest payload a variable is read from: 64 KiB.
inline constexpr qsizetype largestVariablePayload = 64 * 1024;
// Throws a Failure that names the variable when the payload is not of the documented form.
Value decodeVariablePayload(const QByteArray& payload, const QString& name);

}  // namespace tavro::hmi
