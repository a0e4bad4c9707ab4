// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/postgres_escalation_store.h"

#include "apps/notify/postgres_schema.h"

namespace tavro::notify {

namespace {

using Parameter = PostgresConnection::Parameter;

}  // namespace

// Keeps escalations, their steps and the tokens that acknowledge them in PostgreSQL tables beside
// the outbox's requests and deliveries. open() stores an escalation while the outbox takes its
// request; due() lists the steps whose time has come, and advance() moves one on and adds its
// deliveries. settle() turns a token's hash into an acknowledgement, which ends the escalation.
// advance() and settle() lock rows before deciding, so that gateways sharing the database agree on
// one outcome. Times pass between gateway and server as differences, because their clocks need not
// match.
PostgresEscalationStore::PostgresEscalationStore(const OutboxSettings& settings, const Clock& clock)
    : clock_(clock), db_(settings)
{
    preparePostgresOutbox(db_);
}

void PostgresEscalationStore::open(PostgresConnection& db, const Clock& clock, std::int64_t request,
                                   const EscalationOpening& opening)
{
    // Left unset, this is NULL, and the server's now plus NULL stores a NULL due, which due() and
    // nextDue() both pass over. Otherwise only the distance is sent: a first step at 61000, on a
    // gateway clock showing 1000, becomes the server's now plus 60000.
    Parameter firstDue;
    if (opening.firstDueMs)
        firstDue = *opening.firstDueMs - clock.nowMs();
    db.exec("INSERT INTO escalations (request, entry, channel, list, due) VALUES ($1, $2, $3, $4, tavro_now_ms() + "
            "$5::bigint)",
            {request, opening.entry, QString::fromLatin1(channelName(opening.channel)), opening.list, firstDue});
    if (opening.credentialSeconds <= 0)
        return;
    // The request's deliveries must be stored before this, as PostgresOutbox::take() does: one
    // added later gets no credential here.
    const auto deliveries = db.exec("SELECT id, channel FROM deliveries WHERE request = $1", {request});
    for (int i = 0; i < deliveries.rows(); ++i)
        keep(db,
             newCredential(deliveries.number(i, 0),
                           deliveries.text(i, 1) == QLatin1String("sms") ? Channel::Sms : Channel::Mail),
             deliveries.number(i, 0), static_cast<std::int64_t>(opening.credentialSeconds) * 1000);
}

void PostgresEscalationStore::keep(PostgresConnection& db, const Credential& c, std::int64_t delivery,
                                   std::int64_t validMs)
{
    db.exec("INSERT INTO acknowledgement_tokens (hash, delivery, kind, expires)"
            " VALUES ($1, $2, $3, tavro_now_ms() + $4::bigint)",
            {c.hash, delivery, QString::fromLatin1(c.kind), validMs});
    // The outbox reads this column as the delivery's reply when it claims it. A second credential
    // for the same delivery replaces the text here, but the earlier token's row stays and its hash
    // is still found.
    db.exec("UPDATE deliveries SET reply = $2 WHERE id = $1", {delivery, c.clear});
}

// Reads without locking or claiming, so several gateways may be given the same step; advance()
// decides between them by comparing the step number returned here.
std::vector<EscalationStore::Due> PostgresEscalationStore::due()
{
    const auto r = db_.exec("SELECT e.request, r.key, r.panel, r.variable, e.entry, e.list, e.channel, e.step"
                            " FROM escalations e JOIN requests r ON r.id = e.request WHERE e.state = 'open'"
                            " AND e.due <= tavro_now_ms() ORDER BY e.due, e.request");
    std::vector<Due> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(Due{r.number(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4), r.text(i, 5),
                          r.text(i, 6) == QLatin1String("sms") ? Channel::Sms : Channel::Mail,
                          static_cast<int>(r.number(i, 7))});
    return out;
}

std::optional<std::int64_t> PostgresEscalationStore::nextDue()
{
    const auto r = db_.exec("SELECT MIN(due) - tavro_now_ms() FROM escalations WHERE state = 'open'");
    // MIN over no rows is one row holding NULL, so the null test is the one that finds nothing
    // open with a due time. A step already overdue gives a negative difference, and so a time
    // before the clock's now.
    if (r.rows() == 0 || r.isNull(0, 0))
        return std::nullopt;
    return clock_.nowMs() + r.number(0, 0);
}

std::optional<std::vector<OwedMessage>>
PostgresEscalationStore::advance(const Due& e, int step, const QString& stepName,
                                 const std::vector<notify::Recipient>& recipients,
                                 std::optional<std::int64_t> nextDueMs, const QString& reason, int validSeconds)
{
    PostgresTransaction t(db_);
    // The row stays locked until the commit: a second gateway that found the same step due finds
    // it advanced.
    const auto current = db_.exec("SELECT state, step FROM escalations WHERE request = $1 FOR UPDATE", {e.request});
    // Leaving here without a commit rolls back and frees the row. Example: two gateways read step
    // 1 and both want step 2; the second waits for the lock, then reads step 2 where it expects 1,
    // and adds nothing.
    if (current.rows() == 0 || current.text(0, 0) != QLatin1String("open") || current.number(0, 1) != e.step)
        return std::nullopt;
    if (!recipients.empty()) {
        // The request's oldest delivery lends its subject and body, so the people of a later step
        // read the same text as its first recipient.
        const auto first =
            db_.exec("SELECT subject, body FROM deliveries WHERE request = $1 ORDER BY id LIMIT 1", {e.request});
        if (first.rows() == 0)
            return std::nullopt;
        const QString subject = first.text(0, 0), body = first.text(0, 1);
        // The step goes into the list's name, so that list "night" at step 2 is stored as "night
        // escalation 2". Positions start again at 1 within it.
        const QString list = QStringLiteral("%1 escalation %2").arg(e.list).arg(step);
        for (qsizetype i = 0; i < static_cast<qsizetype>(recipients.size()); ++i) {
            const std::int64_t delivery =
                db_.exec(
                       "INSERT INTO deliveries (request, channel, list, position, recipient, subject, body, due, key,"
                       " name, language) VALUES ($1, $2, $3, $4, $5, $6, $7, tavro_now_ms(), $8, $9, $10) RETURNING id",
                       {e.request, QString::fromLatin1(channelName(e.channel)), list, static_cast<std::int64_t>(i + 1),
                        recipients[static_cast<size_t>(i)].address, subject, body,
                        escalationDeliveryKey(e.key, step, static_cast<int>(i + 1)),
                        recipients[static_cast<size_t>(i)].name, recipients[static_cast<size_t>(i)].language})
                    .number(0, 0);
            // The credential needs the id the insert returned. Other gateways see the delivery
            // only after the commit, so none can claim it before its reply is in place.
            keep(db_, newCredential(delivery, e.channel), delivery, static_cast<std::int64_t>(validSeconds) * 1000);
        }
    }
    // Without a next time the due column becomes NULL: the escalation stays open and can be
    // acknowledged, but no further step comes due.
    Parameter next;
    if (nextDueMs)
        next = *nextDueMs - clock_.nowMs();
    db_.exec("UPDATE escalations SET step = $2, due = tavro_now_ms() + $3::bigint WHERE request = $1",
             {e.request, static_cast<std::int64_t>(step), next});
    // Recorded in the same transaction as the step, so that the report and the new deliveries are
    // stored together or not at all.
    auto owed =
        owed_.owe(RequestReport{e.panel, e.variable, e.key, QStringLiteral("escalated"), reason, {}, 0, stepName});
    t.commit();
    return owed;
}

void PostgresEscalationStore::store(const Credential& credential, std::int64_t delivery, std::int64_t expiresMs)
{
    PostgresTransaction t(db_);
    // The expiry arrives on the gateway's clock and is handed on as the time left, which keep()
    // adds to the server's now.
    keep(db_, credential, delivery, expiresMs - clock_.nowMs());
    t.commit();
}

EscalationStore::Acknowledgement PostgresEscalationStore::settle(const QString& hash, Use use)
{
    PostgresTransaction t(db_);
    Acknowledgement a;
    // The token's row stays locked until the commit, so that it is used once whichever gateway
    // is asked.
    const auto token = db_.exec(
        "SELECT t.expires <= tavro_now_ms(), t.used, d.list, d.position, d.subject, r.key, r.panel, r.variable, r.id,"
        " d.name"
        " FROM acknowledgement_tokens t JOIN deliveries d ON d.id = t.delivery JOIN requests r ON r.id = d.request"
        " WHERE t.hash = $1 FOR UPDATE OF t",
        {hash});
    if (token.rows() == 0)
        return a;
    // The numbers follow the order of the SELECT's columns; a column added anywhere but at its end
    // shifts them.
    a.key = token.text(0, 5);
    a.panel = token.text(0, 6);
    a.variable = token.text(0, 7);
    a.subject = token.text(0, 4);
    const std::int64_t request = token.number(0, 8);
    const QString who = acknowledgerName(token.text(0, 9), token.text(0, 2), static_cast<int>(token.number(0, 3)));
    // When, for the people who read it: the wall clock's time.
    const std::int64_t now = clock_.wallMs();
    // Two recipients acknowledging at once on two gateways: one is first.
    db_.exec("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {QStringLiteral("acknowledge %1").arg(request)});
    // Read only after the advisory lock: the token's row lock does not hold back another recipient
    // of the same request, who has a different token.
    const auto earlier = db_.exec(
        "SELECT acknowledged_by, acknowledged_at FROM escalations WHERE request = $1 AND state = 'acknowledged'",
        {request});
    const bool before = earlier.rows() > 0;
    if (before) {
        a.by = earlier.text(0, 0);
        a.atMs = earlier.number(0, 1);
    }
    // Tested before the expiry, so a token both used and expired is reported as used. Who
    // acknowledged, and when, is already filled in where known.
    if (!token.isNull(0, 1)) {
        a.result = Acknowledgement::Result::Used;
        return a;
    }
    if (token.text(0, 0) == QLatin1String("t")) {
        a.result = Acknowledgement::Result::Expired;
        return a;
    }
    // Looking tells what using the token would give and writes nothing: the transaction ends
    // without a commit, and the token can still be used.
    if (use == Use::Look) {
        a.result = before ? Acknowledgement::Result::AlreadyAcknowledged : Acknowledgement::Result::Acknowledged;
        return a;
    }
    // The token is spent even when someone else was first; the earlier name and time stay as they
    // were.
    db_.exec("UPDATE acknowledgement_tokens SET used = $2 WHERE hash = $1", {hash, now});
    if (before) {
        a.result = Acknowledgement::Result::AlreadyAcknowledged;
    } else {
        // A request taken before acknowledgements were configured has no escalation yet.
        db_.exec("INSERT INTO escalations (request, entry, channel, list, state, acknowledged_by, acknowledged_at)"
                 " SELECT $1, '', d.channel, d.list, 'acknowledged', $2, $3 FROM deliveries d WHERE d.request = $1"
                 " ORDER BY d.id LIMIT 1 ON CONFLICT (request) DO UPDATE SET state = 'acknowledged',"
                 " acknowledged_by = $2, acknowledged_at = $3, due = NULL",
                 {request, who, now});
        a.result = Acknowledgement::Result::Acknowledged;
        a.by = who;
        a.atMs = now;
        // Only the first acknowledgement is reported; for later ones owed stays as it was
        // constructed.
        a.owed = owed_.owe(RequestReport{a.panel, a.variable, a.key, QStringLiteral("acknowledged"), {}, who, now});
    }
    t.commit();
    return a;
}

std::vector<EscalationStore::Recipient> PostgresEscalationStore::replyRecipients(std::int64_t expiringAfterMs)
{
    // One entry for each delivery, newest first, so an address with several deliveries comes
    // several times. A time before the clock's now gives a negative distance and lets in tokens
    // that expired since then.
    const auto r = db_.exec("SELECT DISTINCT d.id, d.recipient FROM acknowledgement_tokens t JOIN deliveries d"
                            " ON d.id = t.delivery WHERE t.kind = 'reply' AND t.expires > tavro_now_ms() + $1::bigint"
                            " ORDER BY d.id DESC",
                            {expiringAfterMs - clock_.nowMs()});
    std::vector<Recipient> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.number(i, 0), r.text(i, 1)});
    return out;
}

bool PostgresEscalationStore::known(const QString& hash)
{
    // Used and expired tokens count too, as long as their row exists.
    return db_.exec("SELECT 1 FROM acknowledgement_tokens WHERE hash = $1", {hash}).rows() > 0;
}

std::optional<EscalationStore::Acknowledgement> PostgresEscalationStore::acknowledged(const QString& key)
{
    const auto r = db_.exec("SELECT e.acknowledged_by, e.acknowledged_at FROM escalations e JOIN requests r"
                            " ON r.id = e.request WHERE r.key = $1 AND e.state = 'acknowledged'",
                            {key});
    if (r.rows() == 0)
        return std::nullopt;
    // No token is involved here, so panel, variable, subject and owed keep their initial values.
    Acknowledgement a;
    a.result = Acknowledgement::Result::Acknowledged;
    a.key = key;
    a.by = r.text(0, 0);
    a.atMs = r.number(0, 1);
    return a;
}

}  // namespace tavro::notify
