// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/sqlite_escalation_store.h"

#include "apps/notify/outbox_file.h"

#include <sqlite3.h>

namespace tavro::notify {

// Tracks which requests still need someone to react, and settles who did. The outbox calls open
// while it takes a request, which stores one escalation row and, when asked, a credential per
// delivery. A caller then reads due or nextDue and passes what it read back to advance, which
// queues further deliveries and sets the next time. In settle, the hash of a credential leads
// through its delivery to the request and closes the escalation. The tables refer to requests and
// deliveries, which the outbox creates in the same file, and a NULL due or used means "no next
// step" or "not used yet".
void SqliteEscalationStore::makeTables(sqlite3* db, const QString& file)
{
    execute(db,
            "CREATE TABLE IF NOT EXISTS escalations ("
            " request INTEGER PRIMARY KEY REFERENCES requests(id), entry TEXT NOT NULL, channel TEXT NOT NULL,"
            " list TEXT NOT NULL, step INTEGER NOT NULL DEFAULT 0, due INTEGER,"
            " state TEXT NOT NULL DEFAULT 'open', acknowledged_by TEXT, acknowledged_at INTEGER)",
            file);
    // Serves due and nextDue, which fix the state and then search or take the minimum over due.
    execute(db, "CREATE INDEX IF NOT EXISTS escalations_due ON escalations (state, due)", file);
    execute(db,
            "CREATE TABLE IF NOT EXISTS acknowledgement_tokens ("
            " hash TEXT PRIMARY KEY, delivery INTEGER NOT NULL REFERENCES deliveries(id), kind TEXT NOT NULL,"
            " expires INTEGER NOT NULL, used INTEGER)",
            file);
    execute(db, "CREATE INDEX IF NOT EXISTS acknowledgement_replies ON acknowledgement_tokens (kind, used)", file);
}

SqliteEscalationStore::SqliteEscalationStore(const QString& file, const Clock& clock)
    : file_(file), clock_(clock), db_(openOutboxFile(file))
{
    try {
        makeTables(db_, file_);
        owed_ = std::make_unique<SqliteOwedMessages>(db_, file_);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection has to be closed
        // here.
        sqlite3_close(db_);
        throw;
    }
}

SqliteEscalationStore::~SqliteEscalationStore()
{
    // Members are destroyed only after the destructor's body, so without this reset owed_ would
    // outlive the connection it was built on.
    owed_.reset();
    sqlite3_close(db_);
}

void SqliteEscalationStore::exec(const char* sql) { execute(db_, sql, file_); }

void SqliteEscalationStore::open(sqlite3* db, const QString& file, std::int64_t request,
                                 const EscalationOpening& opening, std::int64_t nowMs)
{
    // State and step are left to their defaults, so the row starts 'open' at step 0.
    Statement s(db, "INSERT INTO escalations (request, entry, channel, list, due) VALUES (?1, ?2, ?3, ?4, ?5)", file);
    s.bind(1, request).bind(2, opening.entry).bind(3, QString::fromLatin1(channelName(opening.channel)));
    s.bind(4, opening.list);
    // A parameter left unbound is NULL in SQLite. Without a first due time the escalation
    // therefore never shows up in due, but it can still be acknowledged.
    if (opening.firstDueMs)
        s.bind(5, *opening.firstDueMs);
    s.step();
    if (opening.credentialSeconds <= 0)
        return;
    // The deliveries are collected before any credential is stored, because keep updates the
    // deliveries table and SQLite leaves open what a running SELECT sees of such changes.
    std::vector<std::pair<std::int64_t, Channel>> deliveries;
    {
        Statement d(db, "SELECT id, channel FROM deliveries WHERE request = ?1", file);
        d.bind(1, request);
        while (d.step())
            deliveries.emplace_back(d.number(0), d.text(1) == QLatin1String("sms") ? Channel::Sms : Channel::Mail);
    }
    // The cast makes the product 64-bit: 3600 seconds become 3,600,000 ms, while in a 32-bit int
    // anything from 2,147,484 seconds up would overflow.
    for (const auto& [delivery, channel] : deliveries)
        keep(db, file, newCredential(delivery, channel), delivery,
             nowMs + static_cast<std::int64_t>(opening.credentialSeconds) * 1000);
}

void SqliteEscalationStore::keep(sqlite3* db, const QString& file, const Credential& c, std::int64_t delivery,
                                 std::int64_t expiresMs)
{
    Statement s(db, "INSERT INTO acknowledgement_tokens (hash, delivery, kind, expires) VALUES (?1, ?2, ?3, ?4)",
                file);
    s.bind(1, c.hash).bind(2, delivery).bind(3, QString::fromLatin1(c.kind)).bind(4, expiresMs).step();
    // A further credential for the same delivery replaces the clear text here, but the earlier
    // token's row stays, so its hash can still be settled until it is used or expires.
    Statement kept(db, "UPDATE deliveries SET reply = ?2 WHERE id = ?1", file);
    kept.bind(1, delivery).bind(2, c.clear).step();
}

std::vector<EscalationStore::Due> SqliteEscalationStore::due()
{
    // A due time equal to now counts as due, and the longest overdue come first. The step is read
    // along because advance later compares it with the stored one.
    Statement s(db_,
                "SELECT e.request, r.key, r.panel, r.variable, e.entry, e.list, e.channel, e.step FROM escalations e"
                " JOIN requests r ON r.id = e.request WHERE e.state = 'open' AND e.due IS NOT NULL AND e.due <= ?1"
                " ORDER BY e.due, e.request",
                file_);
    s.bind(1, clock_.nowMs());
    std::vector<Due> out;
    while (s.step())
        out.push_back(Due{s.number(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5),
                          s.text(6) == QLatin1String("sms") ? Channel::Sms : Channel::Mail,
                          static_cast<int>(s.number(7))});
    return out;
}

std::optional<std::int64_t> SqliteEscalationStore::nextDue()
{
    // MIN gives one row even when nothing matches, holding NULL; that is also the result when no
    // open escalation has a due time.
    Statement s(db_, "SELECT MIN(due) FROM escalations WHERE state = 'open'", file_);
    if (!s.step() || s.isNull(0))
        return std::nullopt;
    return s.number(0);
}

std::optional<std::vector<OwedMessage>> SqliteEscalationStore::advance(const Due& e, int step, const QString& stepName,
                                                                       const std::vector<notify::Recipient>& recipients,
                                                                       std::optional<std::int64_t> nextDueMs,
                                                                       const QString& reason, int validSeconds)
{
    // The check, the new deliveries, the new step and the report share one transaction. The early
    // returns leave it without a commit, which rolls it back.
    Transaction t(db_, file_);
    {
        // The escalation may have been acknowledged or advanced since due read it. If e.step is 1
        // and the row now says 2, nothing is sent and the caller gets nullopt, so a step isn't
        // taken twice.
        Statement current(db_, "SELECT state, step FROM escalations WHERE request = ?1", file_);
        current.bind(1, e.request);
        if (!current.step() || current.text(0) != QLatin1String("open") || current.number(1) != e.step)
            return std::nullopt;
    }
    // With no recipients the step still moves on and is still reported; only the deliveries are
    // left out.
    if (!recipients.empty()) {
        // The escalation repeats the message of the request's first delivery. Without one there is
        // no text to send, and the step stays where it was.
        Statement first(db_, "SELECT subject, body FROM deliveries WHERE request = ?1 ORDER BY id LIMIT 1", file_);
        first.bind(1, e.request);
        if (!first.step())
            return std::nullopt;
        const QString subject = first.text(0), body = first.text(1);
        const QString list = QStringLiteral("%1 escalation %2").arg(e.list).arg(step);
        const std::int64_t now = clock_.nowMs();
        for (qsizetype i = 0; i < static_cast<qsizetype>(recipients.size()); ++i) {
            Statement add(
                db_,
                "INSERT INTO deliveries (request, channel, list, position, recipient, subject, body, due, key,"
                " name, language) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                file_);
            const notify::Recipient& r = recipients[static_cast<size_t>(i)];
            add.bind(1, e.request).bind(2, QString::fromLatin1(channelName(e.channel))).bind(3, list);
            // Positions start at 1 again for each step, which is why the key below is made from
            // the step as well as the position.
            add.bind(4, static_cast<std::int64_t>(i + 1)).bind(5, r.address).bind(6, subject).bind(7, body);
            // Due now, so the outbox hands the delivery out at its next look.
            add.bind(8, now).bind(9, escalationDeliveryKey(e.key, step, static_cast<int>(i + 1)));
            add.bind(10, r.name).bind(11, r.language).step();
            // This must be read before keep, whose insert into the token table changes the
            // connection's last row id.
            const std::int64_t delivery = sqlite3_last_insert_rowid(db_);
            keep(db_, file_, newCredential(delivery, e.channel), delivery,
                 now + static_cast<std::int64_t>(validSeconds) * 1000);
        }
    }
    // The UPDATE writes due even when nextDueMs is empty: the unbound parameter clears it. After
    // the last step the escalation thus leaves due and nextDue but stays 'open' for an
    // acknowledgement.
    Statement next(db_, "UPDATE escalations SET step = ?2, due = ?3 WHERE request = ?1", file_);
    next.bind(1, e.request).bind(2, static_cast<std::int64_t>(step));
    if (nextDueMs)
        next.bind(3, *nextDueMs);
    next.step();
    // Written before the commit, so the report is owed exactly when the step has moved.
    auto owed =
        owed_->owe(RequestReport{e.panel, e.variable, e.key, QStringLiteral("escalated"), reason, {}, 0, stepName});
    t.commit();
    return owed;
}

void SqliteEscalationStore::store(const Credential& credential, std::int64_t delivery, std::int64_t expiresMs)
{
    // keep makes two writes and opens no transaction itself; this one stops a token from being
    // stored without its clear text.
    Transaction t(db_, file_);
    keep(db_, file_, credential, delivery, expiresMs);
    t.commit();
}

EscalationStore::Acknowledgement SqliteEscalationStore::settle(const QString& hash, Use use)
{
    // Reading the token and marking it used happen in one transaction. The returns before the
    // first UPDATE have only read, so they need no commit.
    Transaction t(db_, file_);
    Acknowledgement a;
    Statement token(db_,
                    "SELECT t.expires, t.used, d.list, d.position, d.subject, r.key, r.panel, r.variable, r.id, d.name"
                    " FROM acknowledgement_tokens t JOIN deliveries d ON d.id = t.delivery"
                    " JOIN requests r ON r.id = d.request WHERE t.hash = ?1",
                    file_);
    token.bind(1, hash);
    if (!token.step())
        return a;
    // Filled in before the token is judged, so that a used or expired one can still be answered
    // with the request it belongs to.
    a.key = token.text(5);
    a.panel = token.text(6);
    a.variable = token.text(7);
    a.subject = token.text(4);
    const std::int64_t request = token.number(8);
    const QString who = acknowledgerName(token.text(9), token.text(2), static_cast<int>(token.number(3)));
    const std::int64_t now = clock_.nowMs();
    // Looked up before the checks on the token, so even a used or expired one tells who
    // acknowledged the request and when.
    Statement earlier(db_,
                      "SELECT acknowledged_by, acknowledged_at FROM escalations WHERE request = ?1"
                      " AND state = 'acknowledged'",
                      file_);
    earlier.bind(1, request);
    const bool before = earlier.step();
    if (before) {
        a.by = earlier.text(0);
        a.atMs = earlier.number(1);
    }
    // Tested before the expiry: a token that is both used and expired is reported as Used.
    if (!token.isNull(1)) {
        a.result = Acknowledgement::Result::Used;
        return a;
    }
    // The expiry moment itself is already too late: with expires 5000 and now 5000 the result is
    // Expired.
    if (token.number(0) <= now) {
        a.result = Acknowledgement::Result::Expired;
        return a;
    }
    // Looking writes nothing. Acknowledged here means that using the token now would acknowledge
    // the request, so by and atMs are still unset.
    if (use == Use::Look) {
        a.result = before ? Acknowledgement::Result::AlreadyAcknowledged : Acknowledgement::Result::Acknowledged;
        return a;
    }
    // The token is spent even when the request was acknowledged through another one. Tokens of the
    // request's other deliveries stay unused and give AlreadyAcknowledged later.
    Statement used(db_, "UPDATE acknowledgement_tokens SET used = ?2 WHERE hash = ?1", file_);
    used.bind(1, hash).bind(2, now).step();
    if (before) {
        a.result = Acknowledgement::Result::AlreadyAcknowledged;
    } else {
        // A request taken before acknowledgements were configured has no escalation yet.
        Statement ack(db_,
                      "INSERT INTO escalations (request, entry, channel, list, state, acknowledged_by, acknowledged_at)"
                      " SELECT ?1, '', d.channel, d.list, 'acknowledged', ?2, ?3 FROM deliveries d WHERE d.request = ?1"
                      " ORDER BY d.id LIMIT 1 ON CONFLICT (request) DO UPDATE SET state = 'acknowledged',"
                      " acknowledged_by = ?2, acknowledged_at = ?3, due = NULL",
                      file_);
        // When, for the people who read it: the wall clock's time.
        const std::int64_t at = clock_.wallMs();
        // If the request has an escalation, the conflict on its primary key turns the insert into
        // an update, which also clears due. Otherwise the row takes channel and list from the
        // request's first delivery.
        ack.bind(1, request).bind(2, who).bind(3, at).step();
        a.result = Acknowledgement::Result::Acknowledged;
        a.by = who;
        a.atMs = at;
        // Only the first acknowledgement owes a report. It carries the time from nowMs, while atMs
        // holds the wall clock's.
        a.owed = owed_->owe(RequestReport{a.panel, a.variable, a.key, QStringLiteral("acknowledged"), {}, who, now});
    }
    t.commit();
    return a;
}

std::vector<EscalationStore::Recipient> SqliteEscalationStore::replyRecipients(std::int64_t expiringAfterMs)
{
    // DISTINCT is needed because a delivery can have several reply tokens. Used ones count too,
    // since only kind and expiry are tested. The newest deliveries come first.
    Statement s(db_,
                "SELECT DISTINCT d.id, d.recipient FROM acknowledgement_tokens t JOIN deliveries d"
                " ON d.id = t.delivery WHERE t.kind = 'reply' AND t.expires > ?1 ORDER BY d.id DESC",
                file_);
    s.bind(1, expiringAfterMs);
    std::vector<Recipient> out;
    while (s.step())
        out.push_back({s.number(0), s.text(1)});
    return out;
}

bool SqliteEscalationStore::known(const QString& hash)
{
    // True for used and expired tokens as well: it tells whether the hash is stored, not whether
    // it can still be used.
    Statement s(db_, "SELECT 1 FROM acknowledgement_tokens WHERE hash = ?1", file_);
    s.bind(1, hash);
    return s.step();
}

std::optional<EscalationStore::Acknowledgement> SqliteEscalationStore::acknowledged(const QString& key)
{
    Statement s(db_,
                "SELECT e.acknowledged_by, e.acknowledged_at FROM escalations e JOIN requests r ON r.id = e.request"
                " WHERE r.key = ?1 AND e.state = 'acknowledged'",
                file_);
    s.bind(1, key);
    if (!s.step())
        return std::nullopt;
    // Only result, key, by and atMs are filled; unlike settle, this leaves the panel, variable and
    // subject unset.
    Acknowledgement a;
    a.result = Acknowledgement::Result::Acknowledged;
    a.key = key;
    a.by = s.text(0);
    a.atMs = s.number(1);
    return a;
}

}  // namespace tavro::notify
