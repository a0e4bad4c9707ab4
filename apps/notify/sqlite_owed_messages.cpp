#include "apps/notify/sqlite_owed_messages.h"

namespace tavro::notify {

namespace {

constexpr auto kept = Statement::Use::Kept;

sqlite3* withTable(sqlite3* db, const QString& file)
{
    // AUTOINCREMENT: an id is never used again, so a later message always has the greater one.
    execute(db,
            "CREATE TABLE IF NOT EXISTS owed_messages ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT, topic TEXT NOT NULL, payload BLOB NOT NULL, retained INTEGER NOT NULL)",
            file);
    // Only retained messages replace one another.
    execute(db, "CREATE INDEX IF NOT EXISTS owed_retained ON owed_messages (topic) WHERE retained = 1", file);
    return db;
}

}  // namespace

SqliteOwedMessages::SqliteOwedMessages(sqlite3* db, const QString& file)
    : db_(withTable(db, file)), file_(file),
      insert_(db, "INSERT INTO owed_messages (topic, payload, retained) VALUES (?1, ?2, ?3)", file, kept),
      replaced_(db, "DELETE FROM owed_messages WHERE topic = ?1 AND retained = 1", file, kept),
      after_(db, "SELECT id, topic, payload, retained FROM owed_messages WHERE id > ?1 ORDER BY id LIMIT ?2", file,
             kept),
      remove_(db, "DELETE FROM owed_messages WHERE id = ?1", file, kept)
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
    for (OwedMessage& m : messages) {
        const QString topic = QString::fromUtf8(m.topic);
        if (m.retained)
            Query(replaced_)->bind(1, topic).step();
        Query q(insert_);
        q->bind(1, topic).bind(2, m.payload).bind(3, std::int64_t(m.retained ? 1 : 0)).step();
        m.id = sqlite3_last_insert_rowid(db_);
    }
    return messages;
}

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
    for (const std::int64_t id : ids)
        Query(remove_)->bind(1, id).step();
}

}  // namespace tavro::notify
