// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/clock.h"
#include "src/shared/logging.h"

#include <QLoggingCategory>

namespace tavro::notify {

// The gateway's log categories, one per area, so that QT_LOGGING_RULES turns each on and off
// ("tavro.notify.delivery.info=false"): the gateway as a whole (its start, its stop, the shared
// outbox), the intake of requests, the deliveries, the escalations, the acknowledgement endpoint
// and the reports to the panels. Lines never hold an address, a password or a token.
Q_DECLARE_LOGGING_CATEGORY(lcNotify)
Q_DECLARE_LOGGING_CATEGORY(lcIntake)
Q_DECLARE_LOGGING_CATEGORY(lcDelivery)
Q_DECLARE_LOGGING_CATEGORY(lcEscalation)
Q_DECLARE_LOGGING_CATEGORY(lcAcknowledgement)
Q_DECLARE_LOGGING_CATEGORY(lcReport)

// From now on every message of the process (the gateway's, the broker connection's, Qt's) is one
// line on standard error: the clock's wall time, the level, the category and the text, made
// printable, so that no text from outside can start a line of its own. The clock outlives the
// process's logging.
void logToStandardError(const Clock& clock);

}  // namespace tavro::notify
