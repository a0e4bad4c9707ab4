// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/plant/child_process.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tavro::testing {

// A mosquitto broker of the test's own on a free loopback port, with its retained messages kept
// in a folder of the test so that a restart keeps them. Open to anyone, or with the settings a
// plant gives it (logins, access list, TLS).
class BrokerProcess {
public:
    explicit BrokerProcess(const QString& folder);
    ~BrokerProcess();

    // From the next start on, these mosquitto.conf lines instead of an open listener; "{port}"
    // in them stands for the broker's port.
    void restrict(const QString& settings) { settings_ = settings; }

    // Starts it and waits until it accepts connections; false when it did not.
    bool start();
    // Ends it (SIGTERM: it saves its retained messages first).
    void stop();
    // Ends it as a crash would (SIGKILL): what it took since its last save is gone.
    void crash();
    // Has it save its retained messages now (SIGUSR1), as its autosave would; waits until it has.
    bool save();
    std::uint16_t port() const { return port_; }
    QString address() const;
    QString log() const;

private:
    QString folder_;
    QString settings_;
    std::uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// Waits until something accepts TCP connections on 127.0.0.1:port.
bool waitForListener(std::uint16_t port, int timeoutMs);

}  // namespace tavro::testing
