// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/gateway_config.h"

#include <QString>

namespace tavro::notify {

// mosquitto's access list for a plant as the configuration describes it (acl_file): the gateway
// under broker.username reads every panel's variables and writes only the request variables of
// the configured machines (to empty them), their outcome topics and the panels' status topics;
// each panel (the "access.panels" and the panels of "panel/designation" entries) reads and
// writes its own variables and key events and reads its own status and outcomes, nothing of
// another panel; each machine feed ("access.feeds") reads and writes every panel's variables
// and reads their key events, statuses and outcomes; every login its own synchronisation topic.
// Only the gateway writes its presence, outcomes and statuses. A login it does not name
// reaches nothing. Throws a Failure naming what is missing when the configuration has no
// gateway login or no panel.
QString brokerAccessList(const GatewayConfig& config, const QString& file);

}  // namespace tavro::notify
