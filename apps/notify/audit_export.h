// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/owed_messages.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <vector>

namespace tavro::notify {

// One field of a CSV line (RFC 4180): quoted where it holds a comma, a quote or a line break, its
// quotes doubled; and a field that a spreadsheet would take for a formula (beginning with "=",
// "+", "-", "@", a tab or a carriage return) begins with an apostrophe, so that a panel's text
// is shown as text and never run.
QString csvField(const QString& text);

// The audit as CSV, a header line first: "time,event,state,panel,machine,request,reason,by,step",
// one line per report (CR LF), the time in the plant's zone with its offset; event is "request"
// (taken, rejected, or failed before any delivery), "delivery" (sent, failed, unconfirmed),
// "escalation" or "acknowledgement".
QByteArray auditCsv(const std::vector<AuditEvent>& events, const QTimeZone& zone);

}  // namespace tavro::notify
