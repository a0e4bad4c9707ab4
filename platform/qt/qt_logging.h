#pragma once

#include <QLoggingCategory>

namespace tavro::qt {

// The logging categories of the video player and the web browser: QT_LOGGING_RULES turns them
// on and off ("tavro.web.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcWeb)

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
