// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/postgres_owed_messages.h"

#include <QStringList>

namespace tavro::notify {

// Stores what each report owes the broker, along with an audit row of the report itself. owe()
// reads how far the request's escalation has got, lets reportMessages() build the messages from
// that, and writes both through the caller's connection without opening a transaction. after()
// reads the stored messages back in id order, remove() deletes them by id, and audit() reads the
// audit rows, which nothing here deletes.
std::vector<OwedMessage> PostgresOwedMessages::owe(const RequestReport& report)
{
    // A new request cannot have been acknowledged yet.
    const bool asked = !report.key.isEmpty() && report.state != QLatin1String("pending") &&
                       report.state != QLatin1String("acknowledged");
    Standing standing = Standing::Open;
    if (asked) {
        const auto e = db_.exec("SELECT e.state, e.step FROM escalations e JOIN requests r ON r.id = e.request"
                                " WHERE r.key = $1",
                                {report.key});
        // Without an escalation row the standing stays Open. Acknowledged wins over the step: an
        // unacknowledged row at step 2 gives Escalated, one at step 0 gives Open.
        if (e.rows() > 0)
            standing = e.text(0, 0) == QLatin1String("acknowledged") ? Standing::Acknowledged
                       : e.number(0, 1) > 0                          ? Standing::Escalated
                                                                     : Standing::Open;
    }
    std::vector<OwedMessage> messages = reportMessages(report, standing);
    db_.exec("INSERT INTO audit (at, panel, variable, request, state, reason, by, step)"
             " VALUES (tavro_now_ms(), $1, $2, $3, $4, $5, $6, $7)",
             {report.panel, report.variable, report.key, report.state, report.reason, report.by, report.step});
    for (OwedMessage& m : messages) {
        const QString topic = QString::fromUtf8(m.topic);
        // The new message replaces the topic's older ones. Inserting afresh gives it a higher id,
        // which Reporter needs: it drops a retained message whose id is below the latest it
        // published.
        if (m.retained)
            db_.exec("DELETE FROM owed_messages WHERE topic = $1 AND retained", {topic});
        // The payload travels as hex text and is stored as bytes; after() reverses this.
        m.id = db_.exec("INSERT INTO owed_messages (topic, payload, retained) VALUES ($1, decode($2, 'hex'), $3)"
                        " RETURNING id",
                        {topic, QString::fromLatin1(m.payload.toHex()), QString::fromLatin1(m.retained ? "t" : "f")})
                   .number(0, 0);
    }
    return messages;
}

std::vector<OwedMessage> PostgresOwedMessages::after(std::int64_t after, int limit)
{
    // Paging by id rather than by offset means rows removed between two pages do not make the next
    // page skip any.
    const auto r = db_.exec("SELECT id, topic, encode(payload, 'hex'), retained FROM owed_messages WHERE id > $1"
                            " ORDER BY id LIMIT $2",
                            {after, static_cast<std::int64_t>(limit)});
    std::vector<OwedMessage> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(OwedMessage{r.number(i, 0), r.text(i, 1).toUtf8(), QByteArray::fromHex(r.text(i, 2).toLatin1()),
                                  r.text(i, 3) == QLatin1String("t")});
    return out;
}

void PostgresOwedMessages::remove(const std::vector<std::int64_t>& ids)
{
    // Ids 4 and 7 become the array literal "{4,7}"; no ids give "{}", which matches no row.
    QStringList list;
    for (const std::int64_t id : ids)
        list << QString::number(id);
    db_.exec("DELETE FROM owed_messages WHERE id = ANY($1::bigint[])", {QStringLiteral("{%1}").arg(list.join(u','))});
}

std::vector<AuditEvent> PostgresOwedMessages::audit(std::int64_t fromMs, std::int64_t toMs)
{
    const auto r = db_.exec("SELECT at, panel, variable, request, state, reason, by, step FROM audit"
                            " WHERE at >= $1 AND at < $2 ORDER BY at, id",
                            {fromMs, toMs});
    std::vector<AuditEvent> out;
    // The 0 fills the one report field that has no column in the audit table.
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(AuditEvent{r.number(i, 0), RequestReport{r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4),
                                                               r.text(i, 5), r.text(i, 6), 0, r.text(i, 7)}});
    return out;
}

}  // namespace tavro::notify
