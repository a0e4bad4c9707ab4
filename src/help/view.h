// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>

namespace tavro {

// The view a Help control shows, as its state keeps it (Modus).
enum class View : std::int16_t {
    PlainText = 0,
    Html = 1,
    Video = 2,
    Picture = 3,
    Notification = 4,
};

// The text view shows this many lines at a time; a page key moves by one line less, so the
// last line of a page stays in sight.
inline constexpr std::int16_t linesPerPage = 20;
inline constexpr std::int16_t pageStep = linesPerPage - 1;

}  // namespace tavro
