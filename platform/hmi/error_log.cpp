#include "tavro/hmi/error_log.h"

#include <QDateTime>
#include <QFile>

namespace tavro::hmi {

ErrorLog::ErrorLog() = default;

ErrorLog::~ErrorLog() = default;

void ErrorLog::setFile(const QString& path)
{
    file_.reset(std::fopen(QFile::encodeName(path).constData(), "a"));
}

void ErrorLog::add(const Report& r) noexcept
{
    try {
        reports_.push_back(r);
        const QByteArray line = QStringLiteral("%1 error %2: %3 [source %4] in %5%6\n")
                                    .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                                    .arg(r.number, 0, 'g', 10)
                                    .arg(r.description, r.source, r.procedure,
                                         r.first ? QStringLiteral(" (first report)") : QString())
                                    .toUtf8();
        if (echo_)
            std::fputs(line.constData(), stderr);
        if (file_)
            std::fputs(line.constData(), file_.get());
    } catch (...) {
    }
}

void ErrorLog::flush() noexcept
{
    std::fflush(stderr);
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
