// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/os_services.h"

#include <functional>

namespace tavro::qt {

// A modal message box with one OK button and the application's name as the title.
void showMessageBox(const QString& text);

// The panel's display: twips per pixel from the screen's logical resolution (1440 / dots per
// inch, 15 at 96) and the width the panel runs at, which the host decides.
class PanelScreen : public ScreenMetrics {
public:
    explicit PanelScreen(std::function<float()> widthPixels);
    float twipsPerPixelX() override { return tppX_; }
    float twipsPerPixelY() override { return tppY_; }
    float screenWidthTwips() override { return widthPixels_() * tppX_; }

private:
    float tppX_ = 15.0f, tppY_ = 15.0f;
    std::function<float()> widthPixels_;
};

}  // namespace tavro::qt
