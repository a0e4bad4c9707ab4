// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/standard_input_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tavro::panel {

// Splits standard input into lines through a shared buffer: one step polls and reads at most 4096
// bytes, ready() tries that without waiting, and next() repeats it until a line or the end is
// there.
void StandardInputLines::read(int timeoutMs)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int polled = ::poll(&input, 1, timeoutMs);
    if (polled < 0 && errno == EINTR)
        return;
    // After a failed wait without a time limit the read goes ahead, and its result decides whether
    // the input has ended.
    if (polled <= 0 && timeoutMs >= 0)
        return;
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got > 0)
        buffer_.append(chunk, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
        end_ = true;
}

bool StandardInputLines::ready()
{
    if (!end_ && buffer_.find('\n') == std::string::npos)
        read(0);
    return end_ || buffer_.find('\n') != std::string::npos;
}

std::optional<std::string> StandardInputLines::next()
{
    while (!end_ && buffer_.find('\n') == std::string::npos)
        read(-1);
    const size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
        if (buffer_.empty())
            return std::nullopt;
        // The last line, without its end.
        return std::exchange(buffer_, std::string());
    }
    // The newline is dropped: "a\nb" gives "a" and leaves "b" in the buffer for the following
    // call.
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
}

}  // namespace tavro::panel
