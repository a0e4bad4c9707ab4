// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/audit_export.h"

#include "apps/notify/notification_request.h"

#include <QDateTime>
#include <QStringList>

namespace tavro::notify {

namespace {

// Turns audit events into CSV text and keeps nothing between calls. auditCsv takes the events in
// the order given, gathers the cells of a line in the header's order, and passes them through
// csvField before joining them. eventOf fills the event column from the report's state and, for a
// failure, from how its reason begins.
QString eventOf(const RequestReport& r)
{
    if (r.state == QLatin1String("pending") || r.state == QLatin1String("rejected"))
        return QStringLiteral("request");
    if (r.state == QLatin1String("escalated"))
        return QStringLiteral("escalation");
    if (r.state == QLatin1String("acknowledged"))
        return QStringLiteral("acknowledgement");
    // A request that failed before it had a delivery says so in its reason.
    if (r.state == QLatin1String("failed") && r.reason.startsWith(QLatin1String("no ")))
        return QStringLiteral("request");
    // Failures whose reason does not begin with "no " and a space end here too: "not reachable"
    // counts as a delivery.
    return QStringLiteral("delivery");
}

}  // namespace

QString csvField(const QString& text)
{
    QString field = text;
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
        // Doubling comes first, or the outer pair would be doubled as well: a"b becomes "a""b".
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QByteArray auditCsv(const std::vector<AuditEvent>& events, const QTimeZone& zone)
{
    QByteArray out = "time,event,state,panel,machine,request,reason,by,step\r\n";
    for (const AuditEvent& e : events) {
        const RequestReport& r = e.report;
        // The order must match the header line. A variable that yields no designation is written
        // as it stands.
        const QStringList fields = {QDateTime::fromMSecsSinceEpoch(e.atMs, zone).toString(Qt::ISODateWithMs),
                                    eventOf(r),
                                    r.state,
                                    r.panel,
                                    requestDesignation(r.variable).value_or(r.variable),
                                    r.key,
                                    r.reason,
                                    r.by,
                                    r.step};
        QStringList line;
        for (const QString& f : fields)
            line << csvField(f);
        out += line.join(u',').toUtf8() + "\r\n";
    }
    return out;
}

}  // namespace tavro::notify
