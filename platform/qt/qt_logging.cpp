/*
 * Defines the two logging categories and a scoped message handler that passes Qt's messages on as
 * debug output of the web category. The constructor installs the handler and keeps the one it
 * displaced, the handler forwards to that one through an atomic, and the destructor puts it back.
 */
#include "platform/qt/qt_logging.h"

#include <atomic>

namespace tavro::qt {

Q_LOGGING_CATEGORY(lcMedia, "tavro.media", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWeb, "tavro.web", QtInfoMsg)

namespace {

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
    // A message " ready " of category "qt.x" goes on as "qt.x: ready"; one of category "default"
    // gets no prefix.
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
