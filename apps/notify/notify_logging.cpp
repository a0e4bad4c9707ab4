// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/notify_logging.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace tavro::notify {

// Defines the log categories, which let info and above through by default, and the handler that
// writes each message to standard error. logToStandardError stores the clock and installs
// writeLine, which reads that clock for every message.
Q_LOGGING_CATEGORY(lcNotify, "tavro.notify", QtInfoMsg)
Q_LOGGING_CATEGORY(lcIntake, "tavro.notify.intake", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDelivery, "tavro.notify.delivery", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEscalation, "tavro.notify.escalation", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAcknowledgement, "tavro.notify.acknowledgement", QtInfoMsg)
Q_LOGGING_CATEGORY(lcReport, "tavro.notify.report", QtInfoMsg)

namespace {

// The message handler is a plain function: the clock it reads is set once, before it is installed.
const Clock* logClock = nullptr;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "info";
}

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static std::mutex m;
    // With the clock at 0 a line starts "1970-01-01T00:00:00.000Z info tavro.notify: ". It is
    // built before the lock is taken, so threads wait for each other only while writing, and lines
    // may appear slightly out of time order.
    const QByteArray line =
        QDateTime::fromMSecsSinceEpoch(logClock->wallMs(), Qt::UTC).toString(Qt::ISODateWithMs).toUtf8() + ' ' +
        levelName(type) + ' ' + (context.category ? context.category : "default") + ": " + printable(message).toUtf8() +
        '\n';
    std::lock_guard lock(m);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

void logToStandardError(const Clock& clock)
{
    // Must come before the installation: writeLine uses the pointer without a null check.
    logClock = &clock;
    qInstallMessageHandler(writeLine);
}

}  // namespace tavro::notify
