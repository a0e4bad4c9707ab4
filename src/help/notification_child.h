// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"

namespace tavro {

// What the Help control uses of its embedded notification control: the container's geometry
// and visibility, Start and BackColor.
class NotificationChild : public PlacedControl {
public:
    virtual void Start(std::int16_t Maschine, const QString& MaschinenBezeichnung, std::int16_t Fehlernummer,
                       AutomationBool value) = 0;
    virtual void BackColor(Colour colour) = 0;
};

}  // namespace tavro
