// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>

namespace tavro::module {

// The module's calls into its host: every call to the site and its services, and the operator's
// modal messages, whose event loop runs the host's code. COM lets a host release its last
// reference to a control inside any of them, from its own callback; the controls' code is still
// running beneath such a call, so what it uses must stay until that code has returned. All on
// the controls' thread.
class HostCall {
public:
    HostCall() noexcept;
    ~HostCall();
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
};

// Runs a control's termination now or, while the module is inside a call to its host, when the
// code beneath that call has returned to the event loop (a nested loop, as a modal message's,
// does not count). Until then the termination keeps the module in use.
void terminateOutsideHostCalls(std::function<void()> termination) noexcept;

}  // namespace tavro::module
