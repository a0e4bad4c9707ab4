// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/key_button.h"
#include "platform/qt/qt_placed.h"

#include <QPointer>
#include <functional>

namespace tavro::qt {

// VWSKey.
class QtKey : public QtPlaced<KeyControl> {
public:
    QtKey(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    double fontSize() const override { return fontSize_; }
    void setFontSize(double v) override { fontSize_ = v; }
    void setPicture(const Picture& p) override;
    void setEnabled(bool e) override;
    // Holds one handler at a time: a later call replaces the earlier one, and an empty function
    // leaves the key without one.
    void onClick(std::function<void()> handler) override { click_ = std::move(handler); }
    KeyButton* button() const { return button_; }
    bool enabled() const { return enabled_; }
    // The file of the picture shown, or empty.
    QString picture() const { return picture_; }

private:
    // The button belongs to its Qt parent. This pointer turns null when Qt deletes it, so button()
    // can return null while the adapter is still alive.
    QPointer<KeyButton> button_;
    double fontSize_;
    QString picture_;
    bool enabled_ = true;
    std::function<void()> click_;
};

}  // namespace tavro::qt
