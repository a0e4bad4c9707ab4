// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tavro::process {

// How a program is started: what it reads, how long it may run, what it may use.
struct Launch {
    QString program;  // an absolute path, or a name looked up in PATH
    QStringList arguments;
    // The descriptor the program reads as its standard input; -1 for /dev/null. It stays the
    // caller's.
    int input = -1;
    // After this long the program is killed and the run counts as overdue.
    std::chrono::milliseconds timeout{10000};
    // The most standard output kept; the rest is read and dropped.
    qsizetype largestOutput = 1 << 20;
};

// How a program ended.
struct Finished {
    bool started = false;  // false: it could not be started at all (why says so)
    bool overdue = false;  // killed at its timeout
    int exitCode = -1;  // its exit status when it exited, else -1 (also when it was lost)
    int signal = 0;  // the signal that ended it, else 0
    QByteArray output;  // its standard output, at most largestOutput bytes
    QString why;  // what went wrong starting it
    bool succeeded() const { return started && !overdue && signal == 0 && exitCode == 0; }
};

// The one way the programs and the module start another program: posix_spawn, never fork
// without exec, so that a process with threads (a web engine's, a player's) starts a child
// safely. The child has no descriptor of the caller's but its three standard ones, no signal
// blocked and every signal at its default action. Standard error goes to /dev/null, so a
// tool's chatter about a damaged file stays out of our own log. Waits for the program to end.
Finished run(const Launch& launch);

}  // namespace tavro::process
