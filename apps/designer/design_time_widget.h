// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/control_widget.h"
#include "platform/qt/qt_kit.h"

#include <memory>
#include <vector>

namespace tavro::designer {

using namespace tavro::qt;

// What a design-time widget draws with: its own panel context, at the design screen's 15 twips
// per pixel, without texts or installation.
struct DesignTimeContext {
    PanelContext designContext;
};

// A control as it stands on a form being designed: its surface and its children made by the Qt
// kit for its design-time layout, the Help control with its embedded SMSMail control. None of
// the control's own code runs, so it reads no HMI, no installation and no file.
class DesignTimeWidget : private DesignTimeContext, public ControlWidget {
public:
    enum class Control { Help, SMSMail };
    explicit DesignTimeWidget(Control control, QWidget* parent = nullptr);
    ~DesignTimeWidget() override;
    const MadeControls& made() const { return made_; }

private:
    void build(const ControlLayout& layout, ControlKit& kit);
    MadeControls made_;
    QtKit kit_;
    std::vector<std::shared_ptr<void>> parts_;  // the kit's adapters; the widgets belong to Qt
};

}  // namespace tavro::designer
