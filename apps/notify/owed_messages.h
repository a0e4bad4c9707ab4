// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tavro::notify {

// A message the gateway owes the broker: kept in the outbox from the commit that causes it until
// the broker has acknowledged it (QoS 1), and published again after every new connection and
// after a restart, so that a broker or a gateway that goes away costs time, never the message.
// An outcome (retained) replaces the one still owed for the same variable, since the broker
// would keep only the last.
struct OwedMessage {
    std::int64_t id = 0;  // its place in the outbox: later messages were owed later
    QByteArray topic;
    QByteArray payload;
    bool retained = false;
};

// What became of a request, for the panel: a status on its status topic and an outcome in its
// machine's outcome variable; pending is an outcome only.
struct RequestReport {
    QString panel;
    QString variable;  // the request variable
    QString key;  // empty for what could not be read as a request
    QString state;
    QString reason;
    QString by;  // who acknowledged it, with atMs
    std::int64_t atMs = 0;
    QString step;  // the name of the escalation step notified, with "escalated"
};

// One line of the audit: a report as it was made, when (wall time, milliseconds since the epoch).
struct AuditEvent {
    std::int64_t atMs = 0;
    RequestReport report;
};

// Where a request's escalation stands when a report of it is made.
enum class Standing { Open, Escalated, Acknowledged };

// The messages of a report, in the order they are to go out, not stored yet (their ids are 0).
// An acknowledged request's outcome stays acknowledged: given Acknowledged, only the status of a
// later report is owed; and an escalated one's stays escalated until a delivery fails or someone
// acknowledges: a step's deliveries being sent is a status only.
std::vector<OwedMessage> reportMessages(const RequestReport& report, Standing standing);

}  // namespace tavro::notify
