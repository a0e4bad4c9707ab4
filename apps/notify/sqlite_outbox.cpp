// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/sqlite_outbox.h"

#include "apps/notify/sqlite_escalation_store.h"

#include <QUuid>

namespace tavro::notify {

// Queues requests and their deliveries in SQLite and follows them until they are purged. A request
// enters through take, which stores it with its planned deliveries and perhaps an escalation; due
// then hands out pending deliveries, and markSent, markRetry or markFailed records how an attempt
// ended. requestState works out a request's state from its deliveries, and purgeSettled deletes
// old requests with all that hangs on them. The statements here are prepared once on the outbox's
// connection and borrowed through Query, so they must be released before it closes. Methods that
// write several rows either join the caller's transaction or open their own.
struct SqliteOutbox::Statements {
    static constexpr auto kept = Statement::Use::Kept;
    Statements(sqlite3* db, const QString& file)
        : waiting(db,
                  "SELECT key, text FROM requests WHERE panel = ?1 AND variable = ?2 AND emptied = 0"
                  " ORDER BY id DESC LIMIT 1",
                  file, kept),
          emptied(db, "UPDATE requests SET emptied = 1 WHERE panel = ?1 AND variable = ?2 AND emptied = 0", file, kept),
          insertRequest(db,
                        "INSERT INTO requests (key, panel, variable, text, received, state, reason)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                        file, kept),
          insertDelivery(db,
                         "INSERT INTO deliveries (request, channel, list, position, recipient, subject, body, due, key,"
                         " name, language) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                         file, kept),
          due(db,
              "SELECT d.id, r.key, r.panel, r.variable, d.channel, d.list, d.position, d.recipient, d.subject,"
              " d.body, d.attempts, d.unconfirmed, COALESCE(d.key, r.key || '.' || d.position), COALESCE(d.reply, '')"
              " FROM deliveries d JOIN requests r ON r.id = d.request"
              " WHERE d.state = 'pending' AND d.channel = ?3 AND d.due <= ?1 ORDER BY d.due, d.id LIMIT ?2",
              file, kept),
          nextDue(db, "SELECT MIN(due) FROM deliveries WHERE state = 'pending' AND channel = ?1", file, kept),
          sent(db, "UPDATE deliveries SET state = 'sent', attempts = attempts + 1, error = NULL WHERE id = ?1", file,
               kept),
          retry(db, "UPDATE deliveries SET attempts = ?2, unconfirmed = ?3, due = ?4, error = ?5 WHERE id = ?1", file,
                kept),
          failed(db,
                 "UPDATE deliveries SET state = CASE WHEN ?3 > 0 THEN 'unconfirmed' ELSE 'failed' END, attempts = ?2,"
                 " unconfirmed = ?3, error = ?4 WHERE id = ?1",
                 file, kept),
          request(db, "SELECT id, state FROM requests WHERE key = ?1", file, kept),
          requestDeliveries(db,
                            "SELECT SUM(state = 'pending'), SUM(state = 'failed'), SUM(state = 'unconfirmed')"
                            " FROM deliveries WHERE request = ?1",
                            file, kept),
          count(db, "SELECT COUNT(*) FROM deliveries WHERE state = ?1", file, kept)
    {
    }
    // waiting reads only the newest request of a variable that was not seen emptied, while emptied
    // marks them all.
    Statement waiting, emptied, insertRequest, insertDelivery;
    // due falls back to the request's key and the position where a delivery has no key: "abc" and
    // 2 give "abc.2", the same form take writes. retry leaves the state alone, so the delivery
    // stays 'pending'.
    Statement due, nextDue, sent, retry, failed;
    // A comparison is 1 or 0 in SQLite, so each SUM in requestDeliveries counts the deliveries in
    // one state.
    Statement request, requestDeliveries, count;
};

SqliteOutbox::SqliteOutbox(const QString& file, const Clock& clock)
    : file_(file), clock_(clock), db_(openOutboxFile(file))
{
    try {
        execute(db_,
                "CREATE TABLE IF NOT EXISTS requests ("
                " id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, panel TEXT NOT NULL, variable TEXT NOT NULL,"
                " text TEXT NOT NULL, received INTEGER NOT NULL, emptied INTEGER NOT NULL DEFAULT 0,"
                " state TEXT NOT NULL, reason TEXT)",
                file_);
        execute(db_, "CREATE INDEX IF NOT EXISTS requests_waiting ON requests (panel, variable, emptied)", file_);
        execute(db_,
                "CREATE TABLE IF NOT EXISTS deliveries ("
                " id INTEGER PRIMARY KEY, request INTEGER NOT NULL REFERENCES requests(id), channel TEXT NOT NULL,"
                " list TEXT NOT NULL, position INTEGER NOT NULL, recipient TEXT NOT NULL, subject TEXT NOT NULL,"
                " body TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'pending', attempts INTEGER NOT NULL DEFAULT 0,"
                " due INTEGER NOT NULL, error TEXT, unconfirmed INTEGER NOT NULL DEFAULT 0, key TEXT, reply TEXT,"
                " name TEXT, language TEXT)",
                file_);
        // An outbox of an earlier version gains the columns it lacks: it counted no unconfirmed
        // attempts; its deliveries' keys were the request's key and the recipient's place, which
        // the due deliveries read where the key is missing, so that their next attempts keep
        // them; and its deliveries' acknowledgement credentials were made at each attempt.
        const auto addColumn = [&](const char* name, const char* definition) {
            // SQLite refuses to add a column that exists, and has no "IF NOT EXISTS" for it, so
            // the table's column list is asked first. On a new file the count is 1 and nothing is
            // altered.
            Statement columns(db_, "SELECT COUNT(*) FROM pragma_table_info('deliveries') WHERE name = ?1", file_);
            columns.bind(1, name).step();
            if (columns.number(0) == 0)
                execute(db_, (QByteArray("ALTER TABLE deliveries ADD COLUMN ") + name + " " + definition).constData(),
                        file_);
        };
        // A NOT NULL column can be added to a table only with a default, which the existing rows
        // then take.
        addColumn("unconfirmed", "INTEGER NOT NULL DEFAULT 0");
        addColumn("key", "TEXT");
        addColumn("reply", "TEXT");
        // The recipient's name and language, where the configuration gave them.
        addColumn("name", "TEXT");
        addColumn("language", "TEXT");
        // Every statement of the outbox finds its rows through an index, however many deliveries
        // it holds: the pending ones of a channel by when they are due, those of a request by it.
        execute(db_, "DROP INDEX IF EXISTS deliveries_due", file_);
        execute(db_, "CREATE INDEX IF NOT EXISTS deliveries_pending ON deliveries (state, channel, due)", file_);
        execute(db_, "CREATE INDEX IF NOT EXISTS deliveries_request ON deliveries (request)", file_);
        // Prepared only after the tables and the added columns exist, since preparing a statement
        // that names a missing column fails.
        statements_ = std::make_unique<Statements>(db_, file_);
        // A report asks whether its request was acknowledged.
        SqliteEscalationStore::makeTables(db_, file_);
        owed_ = std::make_unique<SqliteOwedMessages>(db_, file_);
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteOutbox::~SqliteOutbox()
{
    // The statements go before the connection they belong to.
    owed_.reset();
    statements_.reset();
    sqlite3_close(db_);
}

// SQLite turns autocommit off between BEGIN and the end of a transaction. take and owe ask this
// because a BEGIN inside a transaction is an error.
bool SqliteOutbox::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// The qualified name means the SQLite transaction on the connection. The plain Transaction in the
// methods below is built from the outbox itself, as in t(*this).
void SqliteOutbox::begin() { transaction_ = std::make_unique<notify::Transaction>(db_, file_); }

void SqliteOutbox::commit()
{
    // If the commit throws, transaction_ is still set, so a rollback can still release it.
    transaction_->commit();
    transaction_.reset();
}

// Destroying the transaction without a commit is what undoes it. With none open this does nothing.
void SqliteOutbox::rollback() noexcept { transaction_.reset(); }

TakenRequest SqliteOutbox::take(const QString& panel, const QString& variable, const QString& text,
                                const QByteArray& identity, const std::function<RequestPlan()>& plan,
                                const OpensEscalation& escalation)
{
    // Within the caller's transaction, or in one of its own.
    std::optional<Transaction> own;
    // own stays empty inside a caller's transaction; the commit is then the caller's, and so is
    // undoing a failed take.
    if (!inTransaction())
        own.emplace(*this);
    Statements& s = *statements_;
    // The false tells the caller that the request was already stored: no plan is made and no
    // delivery added.
    const auto foundAgain = [&](const QString& key) {
        if (own)
            own->commit();
        return TakenRequest{key, false};
    };
    QString key;
    // With an identity the key is computed from the request, so a repeat finds the stored row even
    // after the variable was emptied.
    if (!identity.isEmpty()) {
        key = requestKey(panel, variable, text, identity);
        Query known(s.request);
        known->bind(1, key);
        if (known->step())
            return foundAgain(key);
    } else {
        // Without an identity, only the newest request not yet emptied can be the same one. "Pump
        // 3" read twice is one request; read again after markEmptied, it is a new one with a new
        // random key.
        Query waiting(s.waiting);
        waiting->bind(1, panel).bind(2, variable);
        if (waiting->step() && waiting->text(1) == text)
            return foundAgain(waiting->text(0));
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    // A new request while an earlier one was never seen emptied: the panel overwrote it, so the
    // earlier one is taken for good as well.
    markEmptied(panel, variable);

    // Called only for a new request and within the transaction, so if planning throws, an own
    // transaction also takes back the emptied mark.
    const RequestPlan p = plan();
    const char* state = p.stateName();
    // One reading of the clock serves as the time received, the deliveries' due time and the start
    // of the escalation, so the deliveries can go out at once.
    const std::int64_t now = clock_.nowMs();
    {
        Query insert(s.insertRequest);
        insert->bind(1, key).bind(2, panel).bind(3, variable).bind(4, text).bind(5, now).bind(6, state);
        insert->bind(7, p.reason).step();
    }
    // Read before the deliveries are inserted, as each insert replaces the connection's last row
    // id.
    const std::int64_t request = sqlite3_last_insert_rowid(db_);
    for (const DeliveryPlan& d : p.deliveries) {
        Query add(s.insertDelivery);
        add->bind(1, request).bind(2, channelName(d.channel)).bind(3, d.list);
        add->bind(4, static_cast<std::int64_t>(d.position)).bind(5, d.recipient).bind(6, d.subject).bind(7, d.body);
        // The key comes from the request's key and the position, so it is fixed here and stays the
        // same for every attempt.
        add->bind(8, now).bind(9, QStringLiteral("%1.%2").arg(key).arg(d.position));
        add->bind(10, d.name).bind(11, d.language).step();
    }
    // Two ways lead to no escalation: the caller passed no function, or the function returned
    // nothing for this plan. The deliveries must be stored by now, because open reads them back to
    // give them credentials.
    if (escalation)
        if (const auto opening = escalation(p))
            SqliteEscalationStore::open(db_, file_, request, *opening, now);
    // Reached only when all rows are written; an exception before it leaves none of an own
    // transaction's rows behind.
    if (own)
        own->commit();
    return {key, true};
}

void SqliteOutbox::markEmptied(const QString& panel, const QString& variable)
{
    // Having no row to mark is not an error, so take can call this for a variable's first request.
    Query(statements_->emptied)->bind(1, panel).bind(2, variable).step();
}

std::vector<Delivery> SqliteOutbox::due(Channel channel, int limit)
{
    // Reading claims nothing: a delivery stays pending and is returned again until one of the mark
    // methods changes its state or due time.
    Query s(statements_->due);
    s->bind(1, clock_.nowMs()).bind(2, static_cast<std::int64_t>(limit)).bind(3, channelName(channel));
    std::vector<Delivery> out;
    while (s->step()) {
        Delivery d;
        d.id = s->number(0);
        d.requestKey = s->text(1);
        d.panel = s->text(2);
        d.variable = s->text(3);
        // Any stored channel other than "sms" is read as mail.
        d.plan.channel = s->text(4) == QLatin1String("sms") ? Channel::Sms : Channel::Mail;
        d.plan.list = s->text(5);
        d.plan.position = static_cast<int>(s->number(6));
        d.plan.recipient = s->text(7);
        d.plan.subject = s->text(8);
        d.plan.body = s->text(9);
        d.attempts = static_cast<int>(s->number(10));
        d.unconfirmed = static_cast<int>(s->number(11));
        d.key = s->text(12);
        d.reply = s->text(13);
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<std::int64_t> SqliteOutbox::nextDue(Channel channel)
{
    Query s(statements_->nextDue);
    s->bind(1, channelName(channel));
    // MIN gives a row holding NULL when the channel has nothing pending, so both tests are needed.
    if (!s->step() || s->isNull(0))
        return std::nullopt;
    return s->number(0);
}

// The statement adds one to the stored attempts and clears the last error, whereas markRetry and
// markFailed store the counts they are given.
void SqliteOutbox::markSent(std::int64_t delivery) { Query(statements_->sent)->bind(1, delivery).step(); }

void SqliteOutbox::markRetry(std::int64_t delivery, int attempts, int unconfirmed, std::int64_t dueMs,
                             const QString& error)
{
    // Only the counts, the due time and the error change. The delivery stays pending, and due
    // returns it once dueMs is reached.
    Query s(statements_->retry);
    s->bind(1, delivery).bind(2, static_cast<std::int64_t>(attempts)).bind(3, static_cast<std::int64_t>(unconfirmed));
    s->bind(4, dueMs).bind(5, error).step();
}

void SqliteOutbox::markFailed(std::int64_t delivery, int attempts, int unconfirmed, const QString& error)
{
    // The statement picks the final state: with unconfirmed at 1 or more it is 'unconfirmed',
    // since one of the attempts may have got through; with 0 it is 'failed'.
    Query s(statements_->failed);
    s->bind(1, delivery).bind(2, static_cast<std::int64_t>(attempts)).bind(3, static_cast<std::int64_t>(unconfirmed));
    s->bind(4, error).step();
}

QString SqliteOutbox::requestState(const QString& key)
{
    std::int64_t id = 0;
    {
        Query r(statements_->request);
        r->bind(1, key);
        // An unknown key gives a null string, which differs from every stored state.
        if (!r->step())
            return QString();
        // A state other than 'pending' was decided when the request was taken and no statement
        // here changes it later. 'pending' only means that the deliveries have to be asked.
        if (r->text(1) != QLatin1String("pending"))
            return r->text(1);
        id = r->number(0);
    }
    Query d(statements_->requestDeliveries);
    d->bind(1, id);
    d->step();
    // The order of the tests sets the rank: pending, failed, unconfirmed, sent. With one delivery
    // sent, one unconfirmed and one failed, the request is "failed"; while any is pending, it is
    // "pending".
    if (d->number(0) > 0)
        return QStringLiteral("pending");
    if (d->number(1) > 0)
        return QStringLiteral("failed");
    return d->number(2) > 0 ? QStringLiteral("unconfirmed") : QStringLiteral("sent");
}

int SqliteOutbox::purgeSettled(std::int64_t takenBeforeMs, int limit)
{
    // The escalations' tables live in the same file; a gateway without acknowledgements may not
    // have made them yet.
    SqliteEscalationStore::makeTables(db_, file_);
    Transaction t(*this);
    // The ids are fixed in a table of their own so that all the deletes below work on the same
    // requests. It belongs to the connection and outlives the call, hence the emptying that
    // follows.
    execute(db_, "CREATE TEMP TABLE IF NOT EXISTS purged (id INTEGER PRIMARY KEY)", file_);
    execute(db_, "DELETE FROM purged", file_);
    // A request goes only when it was taken before the limit time, was seen emptied, and has
    // neither a pending delivery nor an open escalation. One never emptied must stay, since take
    // compares new text with it.
    Statement settled(db_,
                      "INSERT INTO purged SELECT r.id FROM requests r WHERE r.received < ?1 AND r.emptied <> 0"
                      " AND NOT EXISTS (SELECT 1 FROM deliveries d WHERE d.request = r.id AND d.state = 'pending')"
                      " AND NOT EXISTS (SELECT 1 FROM escalations e WHERE e.request = r.id AND e.state = 'open')"
                      " ORDER BY r.id LIMIT ?2",
                      file_);
    settled.bind(1, takenBeforeMs).bind(2, static_cast<std::int64_t>(limit)).step();
    // Read at once, because the next DELETE replaces the count. A result equal to limit means
    // there may be more to purge.
    const int count = sqlite3_changes(db_);
    // Rows go before the rows they refer to. The tokens have to be first because they are found
    // only through their deliveries.
    execute(db_,
            "DELETE FROM acknowledgement_tokens WHERE delivery IN"
            " (SELECT d.id FROM deliveries d JOIN purged p ON p.id = d.request)",
            file_);
    execute(db_, "DELETE FROM deliveries WHERE request IN (SELECT id FROM purged)", file_);
    execute(db_, "DELETE FROM escalations WHERE request IN (SELECT id FROM purged)", file_);
    execute(db_, "DELETE FROM requests WHERE id IN (SELECT id FROM purged)", file_);
    t.commit();
    return count;
}

int SqliteOutbox::deliveries(const QString& state)
{
    Query s(statements_->count);
    // COUNT gives exactly one row, 0 when no delivery has the state, so the step needs no test.
    s->bind(1, state).step();
    return static_cast<int>(s->number(0));
}

std::vector<OwedMessage> SqliteOutbox::owe(const RequestReport& report)
{
    std::optional<Transaction> own;
    // As in take, the caller's transaction is joined if there is one, so a report can be stored
    // together with the change it reports.
    if (!inTransaction())
        own.emplace(*this);
    std::vector<OwedMessage> out = owed_->owe(report);
    if (own)
        own->commit();
    return out;
}

std::vector<AuditEvent> SqliteOutbox::audit(std::int64_t fromMs, std::int64_t toMs)
{
    return owed_->audit(fromMs, toMs);
}

std::vector<OwedMessage> SqliteOutbox::owedAfter(std::int64_t after, int limit) { return owed_->after(after, limit); }

void SqliteOutbox::published(const std::vector<std::int64_t>& ids)
{
    // Nothing to remove, so neither the settings nor a transaction is touched.
    if (ids.empty())
        return;
    // Not waiting for the disk: a removal lost to a power cut publishes the message once more,
    // and the other writers of the file do not wait behind a flush of their own.
    execute(db_, "PRAGMA synchronous=NORMAL", file_);
    // SQLite does not change this setting inside a transaction, so it is set before t begins and
    // put back after t has ended. On an exception t is destroyed on leaving the block, before the
    // handler restores FULL for the writes that must reach the disk.
    try {
        Transaction t(*this);
        owed_->remove(ids);
        t.commit();
    } catch (...) {
        execute(db_, "PRAGMA synchronous=FULL", file_);
        throw;
    }
    execute(db_, "PRAGMA synchronous=FULL", file_);
}

}  // namespace tavro::notify
