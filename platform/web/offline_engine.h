// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

namespace tavro::web {

// Starts the web engine without a network, whatever a page's script tries. The URL filter of
// the confined profile sees what a page loads through URL requests only; WebRTC's sockets,
// WebTransport, preconnects and host name lookups bypass it. So the engine is told, before it
// starts, that
// - WebRTC may use proxied TCP only: no UDP at all (no STUN, no TURN over UDP, no host
//   candidates, no mDNS);
// - every host name and every address resolves to nothing: no socket of the engine is ever
//   connected (TURN over TCP, a preconnect, QUIC) and nothing is looked up in the DNS;
// - pages have no WebTransport.
// The engine takes these switches from QTWEBENGINE_CHROMIUM_FLAGS when it starts; ours go
// after any the host set, so that they win. Must run before the engine starts.
void keepTheEngineOffline();

}  // namespace tavro::web
