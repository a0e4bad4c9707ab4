// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/panel_platform.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tavro::panel {

// The state of a help screen as one JSON object: the control's part as its diagnostics
// describe it (with the operator messages), what the HMI received and the error reports.
QJsonObject dumpPanel(QJsonObject control, const hmi::PanelPlatform& platform);

// A value of the HMI as JSON.
QJsonValue toJson(const Value& value);

}  // namespace tavro::panel
