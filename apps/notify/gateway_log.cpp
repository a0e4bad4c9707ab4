/*
 * Stamps each message with UTC time and writes it to stderr, one thread at a time.
 */
#include "apps/notify/gateway_log.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace tavro::notify {

void logLine(const QString& line)
{
    static std::mutex m;
    const QByteArray text =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + " " + printable(line).toUtf8() + "\n";
    // Taken after formatting, so threads wait only for the write and flush.
    std::lock_guard lock(m);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

}  // namespace tavro::notify
