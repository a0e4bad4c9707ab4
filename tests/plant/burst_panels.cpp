// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/plant/burst_panels.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <signal.h>

#include <algorithm>

namespace tavro::testing {

namespace {

// Splits a large number of panels over child processes and drives them in step. Commands go out as
// signals and answers come back as lines in each child's log, which allSay() polls. start() has to
// succeed before any round, because a process without a handler is ended by these signals.
constexpr int panelsPerProcess = 250;

}  // namespace

// Panel numbers start at 1: a count of 600 gives processes starting at 1, 251 and 501 with 250,
// 250 and 100 panels.
BurstPanels::BurstPanels(const QString& program, const QString& folder, const QString& brokerAddress,
                         const QString& prefix, int count, const QString& text)
{
    for (int first = 1; first <= count; first += panelsPerProcess) {
        const int n = std::min(panelsPerProcess, count - first + 1);
        processes_.push_back(std::make_unique<ChildProcess>(
            program, QStringList{brokerAddress, prefix, QString::number(first), QString::number(n), text},
            QDir(folder).filePath(QStringLiteral("panels-%1.log").arg(first))));
    }
}

bool BurstPanels::start(int timeoutMs)
{
    for (auto& p : processes_)
        if (!p->start())
            return false;
    return allSay(QStringLiteral("ready"), timeoutMs);
}

bool BurstPanels::request(int timeoutMs) { return round(SIGUSR1, timeoutMs); }

bool BurstPanels::echo(int timeoutMs) { return round(SIGUSR2, timeoutMs); }

bool BurstPanels::floorRequest(int timeoutMs) { return round(SIGRTMIN, timeoutMs); }

QString BurstPanels::logs() const
{
    QString out;
    for (const auto& p : processes_)
        out += p->log().right(2000);
    return out;
}

// The three signals share one counter, starting at round 0, which moves on even when the wait
// times out.
bool BurstPanels::round(int signal, int timeoutMs)
{
    for (auto& p : processes_)
        p->signal(signal);
    return allSay(QStringLiteral("round %1 written").arg(rounds_++), timeoutMs);
}

bool BurstPanels::allSay(const QString& line, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The newline makes sure that the line was written to its end.
    while (!std::all_of(processes_.begin(), processes_.end(),
                        [&](const auto& p) { return p->log().contains(line + u'\n'); })) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

}  // namespace tavro::testing
