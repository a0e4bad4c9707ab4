// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/sqlite_owed_messages.h"

namespace tavro::notify {

namespace {

// Keeps the messages that reports give rise to in an SQLite table until they are removed, together
// with an audit row for each report. Owing a report writes its audit row first, then its messages,
// and hands back the ids SQLite gave them. A sender can page through the rows by id and remove
// them by id, which leaves the audit untouched. The table's statements are shared between calls,
// so a Query wraps each single use of one.
constexpr auto kept = Statement::Use::Kept;

// Returns the handle so that it can run in the initializer of db_, the first member: the
// statements prepared after it need the tables to exist.
sqlite3* withTable(sqlite3* db, const QString& file)
{
    // AUTOINCREMENT: an id is never used again, so a later message always has the greater one.
    execute(db,
            "CREATE TABLE IF NOT EXISTS owed_messages ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT, topic TEXT NOT NULL, payload BLOB NOT NULL, retained INTEGER NOT NULL)",
            file);
    // Every report, as it was made, for the audit: a record, never owed to anyone.
    execute(db,
            "CREATE TABLE IF NOT EXISTS audit (id INTEGER PRIMARY KEY, at INTEGER NOT NULL, panel TEXT NOT NULL,"
            " variable TEXT NOT NULL, request TEXT NOT NULL, state TEXT NOT NULL, reason TEXT, by TEXT, step TEXT)",
            file);
    // Serves the time range and the order of audit().
    execute(db, "CREATE INDEX IF NOT EXISTS audit_at ON audit (at)", file);
    // Only retained messages replace one another.
    execute(db, "CREATE INDEX IF NOT EXISTS owed_retained ON owed_messages (topic) WHERE retained = 1", file);
    return db;
}

}  // namespace

// SQLite stamps the audit row itself: 2440587.5 is the Julian day of 1970-01-01 00:00 UTC and a
// day has 86400000 ms, so Julian day 2440588.5 gives 86400000.
SqliteOwedMessages::SqliteOwedMessages(sqlite3* db, const QString& file)
    : db_(withTable(db, file)), file_(file),
      insert_(db, "INSERT INTO owed_messages (topic, payload, retained) VALUES (?1, ?2, ?3)", file, kept),
      replaced_(db, "DELETE FROM owed_messages WHERE topic = ?1 AND retained = 1", file, kept),
      after_(db, "SELECT id, topic, payload, retained FROM owed_messages WHERE id > ?1 ORDER BY id LIMIT ?2", file,
             kept),
      remove_(db, "DELETE FROM owed_messages WHERE id = ?1", file, kept),
      audit_(db,
             "INSERT INTO audit (at, panel, variable, request, state, reason, by, step)"
             " VALUES (CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER), ?1, ?2, ?3, ?4, ?5, ?6, ?7)",
             file, kept)
{
}

SqliteOwedMessages::~SqliteOwedMessages() = default;

Standing SqliteOwedMessages::standing(const QString& key)
{
    if (!standing_)
        standing_ =
            std::make_unique<Statement>(db_,
                                        "SELECT e.state, e.step FROM escalations e JOIN requests r ON r.id = e.request"
                                        " WHERE r.key = ?1",
                                        file_, kept);
    Query q(*standing_);
    if (!q->bind(1, key).step())
        return Standing::Open;
    // Tested before the step, so a request acknowledged after step 2 counts as acknowledged, not
    // as escalated.
    if (q->text(0) == QLatin1String("acknowledged"))
        return Standing::Acknowledged;
    return q->number(1) > 0 ? Standing::Escalated : Standing::Open;
}

std::vector<OwedMessage> SqliteOwedMessages::owe(const RequestReport& report)
{
    // A new request cannot have been acknowledged yet.
    const bool asked = !report.key.isEmpty() && report.state != QLatin1String("pending") &&
                       report.state != QLatin1String("acknowledged");
    std::vector<OwedMessage> messages = reportMessages(report, asked ? standing(report.key) : Standing::Open);
    {
        // The block ends this use of the audit statement before the messages are written. The row
        // is written even when the report gives no messages.
        Query a(audit_);
        a->bind(1, report.panel).bind(2, report.variable).bind(3, report.key).bind(4, report.state);
        a->bind(5, report.reason).bind(6, report.by).bind(7, report.step).step();
    }
    // A retained message first deletes the retained one of its topic, then takes a new id at the
    // end of the order: with ids 4 (retained) and 5 stored, a new one for the topic of 4 leaves 5
    // and 6.
    for (OwedMessage& m : messages) {
        const QString topic = QString::fromUtf8(m.topic);
        if (m.retained)
            Query(replaced_)->bind(1, topic).step();
        Query q(insert_);
        q->bind(1, topic).bind(2, m.payload).bind(3, std::int64_t(m.retained ? 1 : 0)).step();
        // The id belongs to the connection's latest insert, so it is read before the next one.
        m.id = sqlite3_last_insert_rowid(db_);
    }
    return messages;
}

// The last id of one batch is the `after` of the next; an empty result means nothing newer is
// owed.
std::vector<OwedMessage> SqliteOwedMessages::after(std::int64_t after, int limit)
{
    Query q(after_);
    q->bind(1, after).bind(2, static_cast<std::int64_t>(limit));
    std::vector<OwedMessage> out;
    while (q->step())
        out.push_back(OwedMessage{q->number(0), q->text(1).toUtf8(), q->bytes(2), q->number(3) != 0});
    return out;
}

void SqliteOwedMessages::remove(const std::vector<std::int64_t>& ids)
{
    // An id that is no longer there matches no row, so removing it again changes nothing.
    for (const std::int64_t id : ids)
        Query(remove_)->bind(1, id).step();
}

std::vector<AuditEvent> SqliteOwedMessages::audit(std::int64_t fromMs, std::int64_t toMs)
{
    Statement q(db_,
                "SELECT at, panel, variable, request, state, reason, by, step FROM audit"
                " WHERE at >= ?1 AND at < ?2 ORDER BY at, id",
                file_);
    q.bind(1, fromMs).bind(2, toMs);
    std::vector<AuditEvent> out;
    // The 0 fills the one field of the report that the table has no column for.
    while (q.step())
        out.push_back(AuditEvent{q.number(0), RequestReport{q.text(1), q.text(2), q.text(3), q.text(4), q.text(5),
                                                            q.text(6), 0, q.text(7)}});
    return out;
}

}  // namespace tavro::notify
