// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/web_engine_diagnostics.h"

#include "src/shared/logging.h"

#include <atomic>

namespace tavro::qt {

namespace {

// Swaps Qt's process-wide message handler for one that turns messages into debug lines of the web
// category, and puts the previous handler back on destruction. The handler is a plain function
// with no object behind it, so the handler it passes on to sits in a shared atomic.
std::atomic<QtMessageHandler> passOn{nullptr};

void asWebDebug(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QtMessageHandler next = passOn.load();
    if (!next)
        return;
    if (type == QtFatalMsg) {
        next(type, context, message);
        return;
    }
    if (!lcWeb().isDebugEnabled())
        return;
    const QMessageLogContext web(context.file, context.line, context.function, lcWeb().categoryName());
    // A warning "x" of category "js" goes out as "js: x".
    const QString origin = context.category && qstrcmp(context.category, "default") != 0
                               ? QStringLiteral("%1: ").arg(QLatin1String(context.category))
                               : QString();
    next(QtDebugMsg, web, origin + message.trimmed());
}

}  // namespace

WebEngineDiagnostics::WebEngineDiagnostics() : previous_(qInstallMessageHandler(asWebDebug))
{
    passOn.store(previous_);
}

WebEngineDiagnostics::~WebEngineDiagnostics() { qInstallMessageHandler(previous_); }

}  // namespace tavro::qt
