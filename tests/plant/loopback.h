// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>

namespace tavro::testing {

// A TCP port on 127.0.0.1 that nothing listens on right now.
std::uint16_t freeLoopbackPort();

// A socket bound to a free port of 127.0.0.1 that does not listen yet: the port is held, and
// connections to it are refused until listen(). Sets *port; -1 when none could be had.
int bindLoopback(std::uint16_t* port);

}  // namespace tavro::testing
