// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/panel_keys.h"
#include "platform/qt/qt_kit.h"

namespace tavro::module {

// Presses a key of the help the way the operator's finger does, for every way a key is
// pressed (the mouse, the keyboard, a headless scenario, the diagnostics interface): a key that
// cannot be seen or is disabled does nothing, and while the video covers the screen footer keys
// 7 and 8 bring the footer back instead of leaving the help. True when the press reached a key.
bool pressKey(qt::MadeControls& made, const hmi::PanelKey& key);

}  // namespace tavro::module
