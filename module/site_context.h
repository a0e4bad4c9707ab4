// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/panel_keys.h"
#include "platform/qt/panel_context.h"
#include "module/module_instance.h"

class QWidget;

namespace tavro::module {

// Sets up what a control's widgets share from its site and the module: the scale, the texts in
// the HMI's display language, the font that stands in for missing ones (ambient
// "FontSubstitute"), the installation that footer pictures and help pages come from, and the
// web engine beside the module.
void setUpPanelContext(qt::PanelContext& context, ModuleInstance& instance, const SiteAccess& site);

// The keyboard keys that press the help's keys: the default ones, changed by the site's
// ambient "Keys" in the syntax of tavro-panel --keys. A text that is not understood changes
// nothing and is logged with the entry at fault.
hmi::PanelKeyMap panelKeys(const SiteAccess& site);

// The widget the site places its control in; null for a window of the control's own.
QWidget* parentWidget(const SiteAccess& site);

}  // namespace tavro::module
