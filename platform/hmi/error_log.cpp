// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/error_log.h"

#include "src/shared/logging.h"

#include <QDateTime>
#include <QFile>

namespace tavro::hmi {

// Keeps error reports in memory and, once a file is set, appends each to it as one timestamped
// line; the sink feeds add from ErrMessage and flushes the file from CloseMe.
ErrorLog::ErrorLog() = default;

ErrorLog::~ErrorLog() = default;

// Append mode keeps what earlier runs wrote. If fopen fails, file_ becomes null and later reports
// are only kept in memory.
void ErrorLog::setFile(const QString& path) { file_.reset(std::fopen(QFile::encodeName(path).constData(), "a")); }

void ErrorLog::add(const Report& r) noexcept
{
    // An exception leaving a noexcept function ends the process, so a failed allocation here is
    // swallowed and costs at most this report or its line.
    try {
        reports_.push_back(r);
        if (file_) {
            // One line each, whatever the description holds.
            const QString text = QStringLiteral("error %1: %2 [source %3] in %4%5")
                                     .arg(r.number, 0, 'g', 10)
                                     .arg(printable(r.description), printable(r.source), printable(r.procedure),
                                          r.first ? QStringLiteral(" (first report)") : QString());
            const QByteArray line =
                (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + text + u'\n').toUtf8();
            std::fputs(line.constData(), file_.get());
        }
    } catch (...) {
    }
}

void ErrorLog::flush() noexcept
{
    if (file_)
        std::fflush(file_.get());
}

void LoggingErrorSink::ErrMessage(double& number, QString& description, QString& source, QString& procedure,
                                  bool firstCall)
{
    log_.add({number, description, source, procedure, firstCall});
}

void LoggingErrorSink::CloseMe() { log_.flush(); }

}  // namespace tavro::hmi
