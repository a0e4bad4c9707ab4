// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/hmi/panel_keys.h"
#include "platform/qt/qt_kit.h"
#include "src/packaging/control_assembly.h"

#include <memory>
#include <optional>

namespace tavro::module {

using namespace tavro::qt;

// The Help control as a widget: its own surface, with its children and the embedded SMSMail
// control made by the Qt kit. Creating it initialises the control; every show by the host
// raises UserControl_Show, every resize UserControl_Resize, and destroying it
// UserControl_Terminate.
// The keyboard's keys press the help's keys. A host must not destroy it from inside one of its
// handlers: close it through the event loop.
class HelpWidget : public ControlWidget {
public:
    HelpWidget(PanelContext& context, Module& module, const hmi::PanelKeyMap& keys, QWidget* parent = nullptr);
    ~HelpWidget() override;

    HelpControl& control() { return *control_; }
    const HelpControl& control() const { return *control_; }
    MadeControls& made() { return made_; }
    const MadeControls& made() const { return made_; }

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void takeKeyboard();

    MadeControls made_;
    QtKit kit_;
    std::unique_ptr<HelpControl> control_;
    bool resizing_ = false;
    std::optional<QString> currentMachine_;  // the header's machine for a help of no fault
};

}  // namespace tavro::module
