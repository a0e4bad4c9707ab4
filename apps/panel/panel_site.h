// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The panel application's side of the container protocol: the site it hands each control it
// creates, over the HMI substitutes of the platform.

#include "tavro/com_ptr.h"
#include "platform/hmi/panel_platform.h"
#include "tavro/installation_texts.h"
#include "tavro/site.h"

#include <QString>


class QWidget;

namespace tavro::panel {

// The host's ambient settings, as the controls ask for them.
struct SiteSettings {
    QString fontSubstitute;  // empty: none
    bool messageBoxes = true;  // false: operator messages are logged and recorded only
    QString keys;  // changes to the keyboard map as --keys takes them; empty: none
};

// A new site (the caller's reference) over the platform, which must outlive it. The site
// places its control in parent, or in a window of its own for null. texts are the
// installation's project texts in the display language (tavro/installation_texts.h); null when
// they cannot be read, and every key then shows as written.
com::ComPtr<com::ITavroSite> makePanelSite(hmi::PanelPlatform& platform, SiteSettings settings,
                                           com::ComPtr<com::ITavroInstallationTexts> texts, QWidget* parent);

}  // namespace tavro::panel
