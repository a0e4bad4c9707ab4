// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/web/offline_engine.h"

#include <QByteArray>
#include <QtGlobal>

namespace tavro::web {

// Adds the offline switches to this process's environment, keeping flags already set there.
void keepTheEngineOffline()
{
    static const QByteArray offline = QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"
                                                        " --host-resolver-rules=\"MAP * ~NOTFOUND\""
                                                        " --disable-blink-features=WebTransport");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A repeated call finds its own switches at the end and adds nothing.
    if (flags.endsWith(offline))
        return;
    // Without the space, the last existing flag and the first new one would merge.
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + offline);
}

}  // namespace tavro::web
