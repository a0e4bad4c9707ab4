// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/broker_settings.h"
#include "apps/panel/host_options.h"

#include <QString>

#include <optional>

namespace tavro::panel {

// The broker a panel's variables live on, and the panel's name there.
struct PanelBroker {
    hmi::BrokerSettings settings;
    QString panel;
};

// From the configuration file ("broker" as for tavro-notify, "panel") with --broker and
// --panel over it; nullopt when neither names a broker. Throws a Failure naming the file or
// the option that is wrong, or the missing panel name.
std::optional<PanelBroker> panelBroker(const HostOptions& options);

// --publish-variables FILE: puts every variable of a variables file (the seed file's form) on
// the panel's broker, retained, as a PLC gateway would, and says how many. Returns the exit
// code: 2 without a broker, 1 when the file or the broker fails.
int publishVariables(const HostOptions& options);

}  // namespace tavro::panel
