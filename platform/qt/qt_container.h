// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/control_widget.h"
#include "platform/qt/qt_placed.h"

#include <QPointer>

namespace tavro::qt {

// The place of a nested control of this library: its own control widget.
class QtContainer : public QtPlaced<PlacedControl> {
public:
    QtContainer(PanelContext& context, ControlWidget* widget, const ChildSpec& spec)
        : QtPlaced(context, widget, spec), control_(widget)
    {
    }
    ControlWidget* controlWidget() const { return control_; }

private:
    QPointer<ControlWidget> control_;
};

}  // namespace tavro::qt
