// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QtGlobal>

namespace tavro::qt {

// While it lives, every message Qt is given is taken for the web engine's own start-up
// diagnostics (its graphics set-up, its sandbox, the missing graphics backend of an offscreen
// screen): they become debug messages of "tavro.web", shown only when that is turned on.
// Fatal messages pass unchanged. For the one call that starts the engine.
class WebEngineDiagnostics {
public:
    WebEngineDiagnostics();
    ~WebEngineDiagnostics();
    WebEngineDiagnostics(const WebEngineDiagnostics&) = delete;
    WebEngineDiagnostics& operator=(const WebEngineDiagnostics&) = delete;

private:
    QtMessageHandler previous_;
};

}  // namespace tavro::qt
