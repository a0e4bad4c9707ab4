// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// tavro-panel --screens renders headless screens in turn, one for each line of its standard
// input; after each it writes this line with the screen's exit code on standard error, which
// ends what the screen wrote. tavro-check's atlas runs its screens this way.
namespace tavro::headless {

inline constexpr char screenDoneLine[] = "tavro-panel: screen done, exit ";

}  // namespace tavro::headless
