// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/help/line_breaking.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tavro::testing {

// Line breaking as it was first built, measuring every prefix from the whole line downwards and
// copying the rest of the text at every break: what breakHelpText must find, at any cost.
std::optional<qsizetype> downwardSearch(const QString& L, LineMeasure& measure);
std::int16_t referenceBreakHelpText(QString t, std::span<QString> lines, LineMeasure& measure);

}  // namespace tavro::testing
