// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>

namespace tavro {

// The codes the Help control hands to the HMI's key operation. The first two leave the help
// (footer keys 7 and 8 outside the scrolling text), the third is the exit key, after which
// the help stays until the host ends it.
enum class KeyOperation : std::int32_t {
    LeaveByKey7 = 1107,
    LeaveByKey8 = 1108,
    ExitKey = 1111,
};

}  // namespace tavro
