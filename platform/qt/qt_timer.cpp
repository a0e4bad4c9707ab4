// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_timer.h"

namespace tavro::qt {

QtTimer::QtTimer(const ChildSpec& spec)
{
    timer_.setInterval(spec.intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { fire(); });
}

void QtTimer::setEnabled(bool e)
{
    // Enabling a running timer restarts its interval.
    if (e)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace tavro::qt
