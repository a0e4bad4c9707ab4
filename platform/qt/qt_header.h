#pragma once

#include "platform/qt/qt_placed.h"

namespace tavro::qt {

// A placed control that only shows a plain bar: the header of the panel application.
class QtHeader : public QtPlaced<PlacedControl> {
public:
    QtHeader(PanelContext& context, QWidget* parent, const ChildSpec& spec);
};

}  // namespace tavro::qt
