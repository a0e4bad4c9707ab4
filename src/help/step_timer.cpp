// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"
#include "src/shared/procedure.h"

namespace tavro {

void Help::TimerWeiterSchalt_Timer() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("TimerWeiterSchalt_Timer"));
    const HelpState& s = state_;
    // The footer is written only when a key's state changes. A failing read of the state
    // counts as "needs writing".
    const auto on = [&](std::uint8_t k) {
        if (p.test([&] { return !footer().keyEnabled(k); }))
            p([&] { footer().setKeyEnabled(k, true); });
    };
    const auto off = [&](std::uint8_t k) {
        if (p.test([&] { return footer().keyEnabled(k); }))
            p([&] { footer().setKeyEnabled(k, false); });
    };
    // A step variable that cannot be read counts as above 999, and is reported on every tick.
    const auto follow = [&](std::uint8_t k, const char* variable) {
        if (!s.Tasten[k].Aktiv)
            return;
        if (p.test([&] { return module_.variables().read(QLatin1String(variable)).isGreaterThan(999); }))
            on(k);
        else
            off(k);
    };

    if ((s.Modus == View::PlainText && s.ZeilenAnzahl <= linesPerPage) || s.Modus == View::Html ||
        s.Modus == View::Picture || s.Modus == View::Notification) {
        follow(7, "Ch1.T_zyk_linie<.mw_schritt_am>");
        follow(8, "Ch1.T_weiterschalt<.ws_schritt_am>");
    }
    if (s.Modus == View::PlainText && s.ZeilenAnzahl > linesPerPage) {
        if (s.ZeilenAnzahl > s.ErsteZeile + linesPerPage) {
            on(7);
            on(8);
        } else {
            off(7);
            off(8);
        }
    }
}

}  // namespace tavro
