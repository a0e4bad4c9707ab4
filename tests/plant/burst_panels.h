// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/plant/child_process.h"

#include <QString>

#include <memory>
#include <vector>

namespace tavro::testing {

// Many panels on one broker, each its own client, in processes of their own (panel_burst, a few
// hundred panels each): PREFIX1 ... PREFIX<count>. TEXT is what each writes, with {panel},
// {round} and {time} (the monotonic clock's nanoseconds at the write) filled in.
class BurstPanels {
public:
    BurstPanels(const QString& program, const QString& folder, const QString& brokerAddress, const QString& prefix,
                int count, const QString& text);

    // Starts the processes and waits until every panel has the broker's values.
    bool start(int timeoutMs);
    // Every panel writes its request once its last one was taken; returns once all have written.
    bool request(int timeoutMs);
    // Every panel writes to a variable nobody takes, for the broker alone.
    bool echo(int timeoutMs);
    // As request(), with the request variable of machine F1, which no gateway takes: for a
    // benchmark's own pipeline.
    bool floorRequest(int timeoutMs);
    // What every process printed, for a test that failed: the panels it still waits for.
    QString logs() const;

private:
    bool round(int signal, int timeoutMs);
    bool allSay(const QString& line, int timeoutMs);
    std::vector<std::unique_ptr<ChildProcess>> processes_;
    int rounds_ = 0;
};

}  // namespace tavro::testing
