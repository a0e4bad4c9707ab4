// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavro::hmi {

// A keyboard key that presses a key of the help, as the function keys under a panel's screen
// do: footer key 1 to 11, or notification key 1 to 4; or Escape, which only brings the footer
// back from a video that covers the screen.
struct PanelKey {
    enum class Target { Footer, Notification, Escape } target = Target::Footer;
    int number = 0;
    friend bool operator==(const PanelKey&, const PanelKey&) = default;
};

using PanelKeyMap = std::vector<std::pair<QKeySequence, PanelKey>>;

// F1 to F11 press footer keys 1 to 11; Shift+F1 to Shift+F4 the notification keys 1 to 4.
PanelKeyMap defaultPanelKeys();

// Changes a map by a comma-separated list of KEY=TARGET: KEY as Qt writes key sequences
// ("F12", "Shift+F1", "Ctrl+1"), TARGET a footer key "1" to "11", a notification key "sms1" to
// "sms4", or nothing to take the key out. Returns nothing when an entry is not understood, with
// the entry in `bad`.
std::optional<PanelKeyMap> changedPanelKeys(PanelKeyMap map, const QString& changes, QString& bad);

}  // namespace tavro::hmi
