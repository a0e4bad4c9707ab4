// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/plant/child_process.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tavro::testing {

// Debian's ejabberd as a second MQTT 5 broker (mod_mqtt) of the test's own, on a free loopback
// port, configured in a folder of the test: anyone may log in under any name (a name is needed)
// and publish and subscribe everywhere. It keeps at most 1,000 retained messages per
// subscription and refuses shared subscriptions, which is why the tests run on it too.
class EjabberdProcess {
public:
    explicit EjabberdProcess(const QString& folder);
    ~EjabberdProcess();
    EjabberdProcess(const EjabberdProcess&) = delete;
    EjabberdProcess& operator=(const EjabberdProcess&) = delete;

    // Starts it and waits until it accepts connections; false when it did not (the log says why).
    bool start();
    void stop();
    QString address() const;
    QString log() const;

private:
    QStringList control(const QString& command) const;

    QString folder_;
    QString node_;
    std::uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace tavro::testing
