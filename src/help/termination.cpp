// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"
#include "src/shared/procedure.h"

namespace tavro {

void Help::UserControl_Terminate() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("UserControl_Terminate"));
    HelpState& s = state_;
    // No field is reset: a second run repeats the steps on the same flags.
    if (!s.HTMLVorhanden && (s.Fehlerart == 1 || s.Fehlerart == 2)) {
        p([&] { s.Datenbank.reset(); });
        p([&] { s.Datensatz.reset(); });
    }
    if (s.BrowserLaedt) {
        p([&] { browser().Stop(); });
        p([&] { browser().Quit(); });
    }
    if (s.VideoVorhanden)
        p([&] { player().Stop(); });
    p([&] { stepTimer().setEnabled(false); });
    global_.closeErrorSink();
}

}  // namespace tavro
