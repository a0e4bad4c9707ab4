// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/key_press.h"

namespace tavro::module {

namespace {

// Seen on the control's own window, whether or not that window is on a screen (a headless
// panel draws offscreen).
bool pressable(const QAbstractButton* button)
{
    return button && button->isEnabled() && button->isVisibleTo(button->window());
}

bool click(QAbstractButton* button)
{
    if (!pressable(button))
        return false;
    button->click();
    return true;
}

}  // namespace

bool pressKey(qt::MadeControls& made, const hmi::PanelKey& key)
{
    if (key.target == hmi::PanelKey::Target::Escape) {
        if (!made.video || !made.video->coversTheControl())
            return false;
        made.video->leaveFullScreen();
        return true;
    }
    if (key.target == hmi::PanelKey::Target::Notification) {
        const auto it = made.notificationKeys.find(key.number);
        return it != made.notificationKeys.end() && click(it->second->button());
    }
    if (key.number < 1 || key.number > 11 || !made.footer)
        return false;
    if (made.video && made.video->coversTheControl() && (key.number == 7 || key.number == 8)) {
        made.video->leaveFullScreen();
        return true;
    }
    const auto number = static_cast<std::uint8_t>(key.number);
    if (!pressable(made.footer->keyAt(number).button))
        return false;
    made.footer->press(number);
    return true;
}

}  // namespace tavro::module
