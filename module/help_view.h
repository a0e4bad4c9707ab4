// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/panel_keys.h"
#include "module/help_widget.h"
#include "module/module_instance.h"

#include <QJsonObject>
#include <QPointer>

namespace tavro::module {

// A Help control placed in the widget its site names (a window of its own without one), with
// a panel context of its own, its embedded SMSMail control and its keyboard keys. Destroying
// the view terminates the control.
class HelpView {
public:
    HelpView(ModuleInstance& instance, const SiteAccess& site);
    ~HelpView();
    HelpView(const HelpView&) = delete;
    HelpView& operator=(const HelpView&) = delete;

    void setExtent(Twips width, Twips height);
    Twips width() const;
    Twips height() const;
    void show();
    // Null once a host has deleted the widget with its parent.
    HelpWidget* widget() { return widget_.data(); }
    const HelpWidget* widget() const { return widget_.data(); }

    // The control's state as JSON, with the operator messages the module has shown.
    QJsonObject describe() const;
    // The steps a test or a headless host takes; each answers false when the control has no
    // such thing.
    bool press(const hmi::PanelKey& key);
    bool tick(const QString& timer);
    bool waitForVideo(int ms);
    bool waitForVideoPicture(int ms);
    bool waitForPage(int ms);

private:
    ModuleInstance& instance_;
    qt::PanelContext context_;
    QPointer<HelpWidget> widget_;
};

}  // namespace tavro::module
