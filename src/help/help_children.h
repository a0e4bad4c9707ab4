// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"
#include "src/help/notification_child.h"

#include <array>
#include <memory>

namespace tavro {

// The six detail groups, from left to right.
inline constexpr const char* detailGroupNames[6] = {"CPU", "Sensor", "Geraet", "Ergebnis", "Service", "Kurve"};

// The children of a Help control, made for its design-time layout. The control owns them for
// its whole life; views switch by visibility only.
struct HelpChildren {
    std::unique_ptr<ControlSurface> surface;  // the control's own surface
    std::unique_ptr<IntervalTimer> TimerWeiterSchalt;
    std::unique_ptr<NotificationChild> SMSMail;
    std::unique_ptr<PictureBox> BildBox;
    std::unique_ptr<VideoPlayer> ActiveMovie;
    std::unique_ptr<TextControl> Ueberschrift;
    std::array<std::unique_ptr<TextControl>, 5> Kurve, Service, Ergebnis, Geraet, Sensor, CPU;
    std::array<std::unique_ptr<TextControl>, 21> TextAusgabe;  // 1 to 20
    std::unique_ptr<Footer> Fusszeile;
    std::unique_ptr<PlacedControl> Header;
    std::unique_ptr<tavro::WebBrowser> WebBrowser;
    std::unique_ptr<LanguageSelector> VWLanguage;

    // The detail group of that name, or null for any other name.
    std::array<std::unique_ptr<TextControl>, 5>* detailGroup(const QString& name)
    {
        std::array<std::unique_ptr<TextControl>, 5>* groups[] = {&CPU, &Sensor, &Geraet, &Ergebnis, &Service, &Kurve};
        for (int k = 0; k < 6; ++k)
            if (name == QLatin1String(detailGroupNames[k]))
                return groups[k];
        return nullptr;
    }
};

}  // namespace tavro
