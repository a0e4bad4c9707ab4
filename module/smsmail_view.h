// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/qt_kit.h"
#include "module/module_instance.h"
#include "src/smsmail/smsmail.h"

#include <QPointer>

#include <memory>

namespace tavro::module {

// An SMSMail control a host places on its own, in the widget its site names (a window of its
// own without one). Destroying the view terminates the control.
class SMSMailView {
public:
    SMSMailView(ModuleInstance& instance, const SiteAccess& site);
    ~SMSMailView();
    SMSMailView(const SMSMailView&) = delete;
    SMSMailView& operator=(const SMSMailView&) = delete;

    void setExtent(Twips width, Twips height);
    Twips width() const;
    Twips height() const;
    void show();
    QWidget* widget() { return widget_.data(); }
    SMSMail& control() { return *control_; }

private:
    qt::PanelContext context_;
    qt::MadeControls made_;
    QPointer<qt::ControlWidget> widget_;
    std::unique_ptr<qt::QtKit> kit_;
    std::unique_ptr<SMSMail> control_;
};

}  // namespace tavro::module
