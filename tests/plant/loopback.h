#pragma once

#include <cstdint>

namespace tavro::testing {

// A TCP port on 127.0.0.1 that nothing listens on right now.
std::uint16_t freeLoopbackPort();

// A listening socket on 127.0.0.1:port (SO_REUSEADDR), or -1.
int listenOnLoopback(std::uint16_t port);

}  // namespace tavro::testing
