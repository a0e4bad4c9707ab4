#include "apps/notify/gateway_log.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace tavro::notify {

QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            out += u <= 0xff ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                             : QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            continue;
        }
        out += c;
    }
    return out;
}

void logLine(const QString& line)
{
    static std::mutex m;
    const QByteArray text =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + " " + printable(line).toUtf8() + "\n";
    std::lock_guard lock(m);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

}  // namespace tavro::notify
