// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace tavro::testing {

// A program the test starts and always ends: the destructor stops what is still running, and a
// test process that dies takes its children with it.
class ChildProcess {
public:
    // Standard output and error go to the log file (appended), so a test can show them.
    ChildProcess(QString program, QStringList arguments, QString logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program; false when it could not be started.
    bool start();
    bool running();
    // SIGTERM and wait (then SIGKILL after the time).
    void stop(int timeoutMs = 5000);
    // SIGKILL at once, as a crash would.
    void kill();
    // Sends the signal, if it is still running.
    void signal(int number);
    // Waits for the end by itself; returns the exit status, or -1 when still running after the
    // time (and then kills it).
    int wait(int timeoutMs);
    QString log() const;
    // The process's id while it runs; -1 before it started.
    pid_t pid() const { return pid_; }

private:
    QString program_;
    QStringList arguments_;
    QString logFile_;
    pid_t pid_ = -1;
};

}  // namespace tavro::testing
