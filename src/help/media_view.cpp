// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"
#include "src/shared/procedure.h"

namespace tavro {

void Help::VideoAnzeigen() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("VideoAnzeigen"));
    // The video keeps its natural size: one taller than the band overlaps heading and footer
    // by equal amounts. Playback starts with the play keys only.
    p([&] { player().setMovieWindowSize(0); });
    p([&] { player().setLeft((surface().width() - player().width()) / 2); });
    p([&] {
        const auto [T, H] = band();
        player().setTop(T + (H - player().height()) / 2);
    });
    p([&] { player().setVisible(true); });
}

// The player's own report that it cannot open or play the video. Without it the video key
// would only stay disabled, with no word anywhere why.
void Help::ActiveMovie_Error(std::int32_t number, const QString& description, const QString& source) noexcept
{
    global_.FehlerMelden(number, description, source, QStringLiteral("ActiveMovie_Error"), lcMedia);
}

void Help::WebBrowser_DownloadComplete() noexcept { state_.BrowserLaedt = false; }

}  // namespace tavro
