// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"
#include "src/shared/layout.h"

#include <QTimer>
#include <functional>

namespace tavro::qt {

// A control's timer on QTimer.
class QtTimer : public IntervalTimer {
public:
    explicit QtTimer(const ChildSpec& spec);
    void setInterval(int ms) override { timer_.setInterval(ms); }
    int interval() const override { return timer_.interval(); }
    void setEnabled(bool e) override;
    bool enabled() const override { return timer_.isActive(); }
    void onTick(std::function<void()> handler) override { tick_ = std::move(handler); }
    // One tick now, as if the interval had passed.
    void fire()
    {
        if (tick_)
            tick_();
    }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

}  // namespace tavro::qt
