// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>

namespace tavro::panel {

// The lines of standard input as they come, with a look whether the next one is there.
class StandardInputLines {
public:
    // Whether the next line, or the end of the input, can be read without waiting.
    bool ready();
    // The next line, without its end; waits for it. Nothing at the end of the input.
    std::optional<std::string> next();

private:
    // Reads what there is, waiting up to timeoutMs (-1: until something comes).
    void read(int timeoutMs);

    std::string buffer_;
    bool end_ = false;
};

}  // namespace tavro::panel
