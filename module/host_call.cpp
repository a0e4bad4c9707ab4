// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/host_call.h"

#include "module/module_object.h"

#include <QObject>

namespace tavro::module {

namespace {

int hostCalls = 0;

// Qt deletes it once control is back in the event loop that was running when it was handed
// over, never from a loop nested inside the code that is still on the stack.
class DeferredTermination final : public QObject, private ModuleObject {
public:
    explicit DeferredTermination(std::function<void()> termination) : termination_(std::move(termination)) {}
    ~DeferredTermination() override { termination_(); }

private:
    std::function<void()> termination_;
};

}  // namespace

HostCall::HostCall() noexcept { ++hostCalls; }

HostCall::~HostCall() { --hostCalls; }

void terminateOutsideHostCalls(std::function<void()> termination) noexcept
{
    if (hostCalls == 0) {
        termination();
        return;
    }
    (new DeferredTermination(std::move(termination)))->deleteLater();
}

}  // namespace tavro::module
