// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/int16.h"

namespace tavro {

// The colours the controls use by name, as 0x00BBGGRR values.
inline constexpr Colour darkBlue = 0xC00000;
inline constexpr Colour grey = 0x808080;
inline constexpr Colour white = 0xFFFFFF;
// The face of a key that carries no colour of its own, and of a locked footer key.
inline constexpr Colour keyFaceGrey = 0xC0C0C0;

}  // namespace tavro
