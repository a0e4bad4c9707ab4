// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/desktop.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace tavro::qt {

// Shows operator messages in a box that blocks until it is closed, and reads the display's scale
// once, when PanelScreen is made.
void showMessageBox(const QString& text)
{
    QMessageBox::information(nullptr, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

PanelScreen::PanelScreen(std::function<float()> widthPixels) : widthPixels_(std::move(widthPixels))
{
    // Without a screen, or with a resolution of 0, the default of 15 stays; 120 dots per inch give
    // 12.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->logicalDotsPerInchX() > 0)
            tppX_ = static_cast<float>(1440.0 / screen->logicalDotsPerInchX());
        if (screen->logicalDotsPerInchY() > 0)
            tppY_ = static_cast<float>(1440.0 / screen->logicalDotsPerInchY());
    }
}

}  // namespace tavro::qt
