// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/failure.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavro {

// Checked 16-bit integer arithmetic: every result outside -32768..32767 is the overflow failure.
inline std::int16_t checkedInt16(long long value)
{
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw Failure(Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int16_t>(value);
}

// Conversion of a floating value to a 16-bit integer: rounds to nearest, halves to even.
inline std::int16_t roundToInt16(double value)
{
    if (!std::isfinite(value))
        throw Failure(Overflow, QStringLiteral("Overflow"));
    const double rounded = std::nearbyint(value);  // default rounding mode: halves to even
    if (rounded < -32768.0 || rounded > 32767.0)
        throw Failure(Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int16_t>(rounded);
}

inline std::int16_t add16(std::int16_t a, long long b) { return checkedInt16(a + b); }
inline std::int16_t sub16(std::int16_t a, long long b) { return checkedInt16(a - b); }

// Automation booleans as hosts exchange them.
using AutomationBool = std::int16_t;
constexpr AutomationBool automationTrue = -1;
constexpr AutomationBool automationFalse = 0;
inline AutomationBool toAutomation(bool b) { return b ? automationTrue : automationFalse; }

// Lengths and positions in twips, single precision.
using Twips = float;

// Colours as 0x00BBGGRR.
using Colour = std::uint32_t;

}  // namespace tavro
