// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/int16.h"

#include <QString>

#include <optional>
#include <vector>

namespace tavro {

// The design screen the layouts are drawn for: 1280 x 1024 pixels at 15 twips per pixel.
inline constexpr Twips designScreenWidth = 19200;
inline constexpr Twips designScreenHeight = 15360;

enum class ChildKind {
    Timer,
    TextControl,  // VWSIndex
    LanguageSelector,  // VWSLangSelect
    Key,  // VWSKey
    PictureBox,  // VWSPicBox, or a plain picture box
    Footer,
    Header,
    VideoPlayer,
    WebBrowser,
    Notification,  // the library's own SMSMail control
};

struct FontSetting {
    QString name;
    double size = 0;
    bool bold = false;
};

// One child of a control as it stands at design time, before any of the control's code runs.
struct ChildSpec {
    ChildKind kind;
    QString name;
    int index = -1;  // -1: not part of a control array
    QString progId;
    Twips left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    int tabIndex = -1;
    // Settings the code relies on or that decide the look.
    std::optional<FontSetting> font;
    std::optional<Colour> backColor;
    std::optional<Colour> foreColor;
    std::optional<QString> text;
    int intervalMs = 0;  // timers
};

// A control's own surface at design time.
struct SurfaceSpec {
    QString name;
    Twips width = 0, height = 0;
    Colour backColor = 0;
    std::optional<FontSetting> font;
};

struct ControlLayout {
    SurfaceSpec surface;
    std::vector<ChildSpec> children;
};

}  // namespace tavro
