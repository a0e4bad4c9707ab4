// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/postgres_outbox.h"

#include "apps/notify/postgres_escalation_store.h"
#include "apps/notify/postgres_schema.h"

#include <QUuid>

#include <algorithm>

namespace tavro::notify {

// Stores the requests panels raise and the deliveries planned for them in a PostgreSQL database
// that several gateways share. take() recognises a request seen before or stores a new one with
// its deliveries and escalation in one transaction. due() then claims deliveries for this gateway
// for the length of the lease, and markSent(), markRetry() or markFailed() gives the claim up with
// the outcome. An emptied request with nothing pending or open can be purged. Due times and claims
// run on the server's clock; callers' times are sent as distances from the gateway's.
PostgresOutbox::PostgresOutbox(const OutboxSettings& settings, const Clock& clock)
    : clock_(clock), gateway_(settings.gateway), leaseMs_(static_cast<std::int64_t>(settings.leaseSeconds) * 1000),
      db_(settings)
{
    preparePostgresOutbox(db_);
}

TakenRequest PostgresOutbox::take(const QString& panel, const QString& variable, const QString& text,
                                  const QByteArray& identity, const std::function<RequestPlan()>& plan,
                                  const OpensEscalation& escalation)
{
    // Inside a transaction the caller began, nothing is committed here: the request becomes
    // visible to other gateways, and the advisory lock is freed, only when the caller's
    // transaction ends.
    std::optional<Transaction> own;
    if (!db_.inTransaction())
        own.emplace(*this);
    const auto foundAgain = [&](const QString& key) {
        if (own)
            own->commit();
        return TakenRequest{key, false};
    };
    // Gateways that were handed the same variable's request take it one after the other: the
    // second finds what the first stored.
    db_.exec("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {QStringLiteral("%1\n%2").arg(panel, variable)});
    QString key;
    // With an identity, the key is worked out from the request itself, so a repeat is found even
    // after it was emptied. Without one, only the newest request not yet emptied is compared: the
    // same text is the same request still waiting, while the same text after markEmptied() is a
    // new one with a random key.
    if (!identity.isEmpty()) {
        key = requestKey(panel, variable, text, identity);
        if (db_.exec("SELECT 1 FROM requests WHERE key = $1", {key}).rows() > 0)
            return foundAgain(key);
    } else {
        const auto waiting = db_.exec("SELECT key, text FROM requests WHERE panel = $1 AND variable = $2 AND NOT"
                                      " emptied ORDER BY id DESC LIMIT 1",
                                      {panel, variable});
        if (waiting.rows() == 1 && waiting.text(0, 1) == text)
            return foundAgain(waiting.text(0, 0));
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    // A new request while an earlier one was never seen emptied: the panel overwrote it, so the
    // earlier one is taken for good as well.
    markEmptied(panel, variable);

    // Asked for only once the request is known to be new, and while the lock is held: a slow plan
    // keeps other gateways waiting on this variable.
    const RequestPlan p = plan();
    const char* state = p.stateName();
    const auto inserted =
        db_.exec("INSERT INTO requests (key, panel, variable, text, received, state, reason)"
                 " VALUES ($1, $2, $3, $4, tavro_now_ms(), $5, $6) ON CONFLICT (key) DO NOTHING RETURNING id",
                 {key, panel, variable, text, QString::fromLatin1(state),
                  p.reason.isEmpty() ? PostgresConnection::Parameter() : p.reason});
    // No row comes back when the key is already stored. The lock covers one panel and variable
    // only, so the conflict clause answers for a key stored outside it, and there is no id to
    // read.
    if (inserted.rows() == 0)
        return foundAgain(key);
    const std::int64_t request = inserted.number(0, 0);
    // Due at once, but unseen by other gateways until the commit. The delivery's key adds the
    // position to the request's: position 2 of request "k" is "k.2".
    for (const DeliveryPlan& d : p.deliveries)
        db_.exec("INSERT INTO deliveries (request, channel, list, position, recipient, subject, body, due, key,"
                 " name, language) VALUES ($1, $2, $3, $4, $5, $6, $7, tavro_now_ms(), $8, $9, $10)",
                 {request, QString::fromLatin1(channelName(d.channel)), d.list, static_cast<std::int64_t>(d.position),
                  d.recipient, d.subject, d.body, QStringLiteral("%1.%2").arg(key).arg(d.position), d.name,
                  d.language});
    // Must follow the inserts above, since open() looks the deliveries up to give them
    // credentials. Being in the same transaction, no delivery can be claimed before its reply is
    // stored.
    if (escalation)
        if (const auto opening = escalation(p))
            PostgresEscalationStore::open(db_, clock_, request, *opening);
    if (own)
        own->commit();
    return {key, true};
}

void PostgresOutbox::markEmptied(const QString& panel, const QString& variable)
{
    // Calling it again changes nothing. It also opens the way for purgeSettled(), which passes
    // over requests not emptied.
    db_.exec("UPDATE requests SET emptied = true WHERE panel = $1 AND variable = $2 AND NOT emptied",
             {panel, variable});
}

std::vector<Delivery> PostgresOutbox::due(Channel channel, int limit)
{
    // What this gateway holds already comes again, so that its claim is renewed while it works.
    const auto r = db_.exec(
        "UPDATE deliveries d SET claimed_by = $3, claimed_until = tavro_now_ms() + $4::bigint FROM requests r"
        " WHERE r.id = d.request AND d.id IN (SELECT id FROM deliveries WHERE state = 'pending' AND channel = $1"
        " AND due <= tavro_now_ms() AND (claimed_by IS NULL OR claimed_by = $3 OR claimed_until < tavro_now_ms())"
        " ORDER BY due, id LIMIT $2 FOR UPDATE SKIP LOCKED)"
        " RETURNING d.id, r.key, r.panel, r.variable, d.channel, d.list, d.position, d.recipient, d.subject, d.body,"
        " d.attempts, d.unconfirmed, d.due, d.key, COALESCE(d.reply, '')",
        {QString::fromLatin1(channelName(channel)), static_cast<std::int64_t>(limit), gateway_, leaseMs_});
    // The due time is kept beside each delivery only for the sorting below; Delivery itself is not
    // given it.
    std::vector<std::pair<std::int64_t, Delivery>> found;
    for (int i = 0; i < r.rows(); ++i) {
        Delivery d;
        d.id = r.number(i, 0);
        d.requestKey = r.text(i, 1);
        d.panel = r.text(i, 2);
        d.variable = r.text(i, 3);
        d.plan.channel = r.text(i, 4) == QLatin1String("sms") ? Channel::Sms : Channel::Mail;
        d.plan.list = r.text(i, 5);
        d.plan.position = static_cast<int>(r.number(i, 6));
        d.plan.recipient = r.text(i, 7);
        d.plan.subject = r.text(i, 8);
        d.plan.body = r.text(i, 9);
        d.attempts = static_cast<int>(r.number(i, 10));
        d.unconfirmed = static_cast<int>(r.number(i, 11));
        d.key = r.text(i, 13);
        // The query turns a missing reply into an empty text, so a delivery without a credential
        // has an empty reply.
        d.reply = r.text(i, 14);
        found.emplace_back(r.number(i, 12), std::move(d));
    }
    // An update returns its rows in no particular order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // The id settles equal due times: deliveries 7 and 5, both due at 1000, come out as 5,
        // then 7.
        return std::pair(a.first, a.second.id) < std::pair(b.first, b.second.id);
    });
    std::vector<Delivery> out;
    out.reserve(found.size());
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

// Example: a delivery due at 1000 and claimed by another gateway until 5000 counts as 5000; with
// this gateway's own claim, or none, it counts as 1000. An unclaimed row has NULL in claimed_by,
// which makes the condition fail and selects due.
std::optional<std::int64_t> PostgresOutbox::nextDue(Channel channel)
{
    // A delivery another gateway holds becomes this one's to take when the claim runs out.
    const auto r = db_.exec("SELECT MIN(CASE WHEN claimed_by <> $2 AND claimed_until > due THEN claimed_until ELSE"
                            " due END) - tavro_now_ms() FROM deliveries WHERE state = 'pending' AND channel = $1",
                            {QString::fromLatin1(channelName(channel)), gateway_});
    // With nothing pending, MIN still returns one row, holding NULL.
    if (r.rows() == 0 || r.isNull(0, 0))
        return std::nullopt;
    return clock_.nowMs() + r.number(0, 0);
}

// Adds one to the stored attempts, where markRetry() and markFailed() write the totals they are
// given. A repeated call finds the delivery no longer pending and does not count twice.
void PostgresOutbox::markSent(std::int64_t delivery)
{
    // Sent is sent, whoever holds the claim now.
    db_.exec("UPDATE deliveries SET state = 'sent', attempts = attempts + 1, error = NULL, claimed_by = NULL,"
             " claimed_until = NULL WHERE id = $1 AND state = 'pending'",
             {delivery});
}

// When the claim has passed to another gateway the update matches no row, and the caller is not
// told. A claim that ran out but was not taken over still carries this gateway's name and is
// accepted.
void PostgresOutbox::markRetry(std::int64_t delivery, int attempts, int unconfirmed, std::int64_t dueMs,
                               const QString& error)
{
    // Only while the claim is still this gateway's: once it ran out, the delivery is another's.
    db_.exec("UPDATE deliveries SET attempts = $2, unconfirmed = $3, due = tavro_now_ms() + $4::bigint, error = $5,"
             " claimed_by = NULL, claimed_until = NULL WHERE id = $1 AND state = 'pending' AND claimed_by = $6",
             {delivery, static_cast<std::int64_t>(attempts), static_cast<std::int64_t>(unconfirmed),
              dueMs - clock_.nowMs(), error, gateway_});
}

void PostgresOutbox::markFailed(std::int64_t delivery, int attempts, int unconfirmed, const QString& error)
{
    // One attempt with an unknown outcome is enough to end as unconfirmed: 5 attempts of which 1
    // unconfirmed gives "unconfirmed", 5 of which 0 gives "failed".
    db_.exec("UPDATE deliveries SET state = CASE WHEN $3::integer > 0 THEN 'unconfirmed' ELSE 'failed' END,"
             " attempts = $2, unconfirmed = $3, error = $4, claimed_by = NULL, claimed_until = NULL"
             " WHERE id = $1 AND state = 'pending' AND claimed_by = $5",
             {delivery, static_cast<std::int64_t>(attempts), static_cast<std::int64_t>(unconfirmed), error, gateway_});
}

QString PostgresOutbox::requestState(const QString& key)
{
    // The left join keeps a request without deliveries in the result, so that its own state can
    // still be returned; an inner join would make it look unknown.
    const auto r = db_.exec(
        "SELECT r.state, count(*) FILTER (WHERE d.state = 'pending'), count(*) FILTER (WHERE d.state = 'failed'),"
        " count(*) FILTER (WHERE d.state = 'unconfirmed') FROM requests r LEFT JOIN deliveries d ON d.request = r.id"
        " WHERE r.key = $1 GROUP BY r.id, r.state",
        {key});
    if (r.rows() == 0)
        return QString();
    // A state other than pending was settled when the request was taken, and its deliveries are
    // not consulted.
    if (r.text(0, 0) != QLatin1String("pending"))
        return r.text(0, 0);
    // The least settled outcome wins: one sent, one failed and one unconfirmed delivery give
    // "failed". Deliveries added by an escalation count as well, so a request once "sent" can be
    // "pending" again.
    if (r.number(0, 1) > 0)
        return QStringLiteral("pending");
    if (r.number(0, 2) > 0)
        return QStringLiteral("failed");
    return r.number(0, 3) > 0 ? QStringLiteral("unconfirmed") : QStringLiteral("sent");
}

// Removes at most limit requests and returns how many, so a result equal to limit may mean that
// more are left. Once a request is gone, take() no longer knows its key and would store a repeat
// as new; the cut-off must leave time for late repeats.
int PostgresOutbox::purgeSettled(std::int64_t takenBeforeMs, int limit)
{
    Transaction t(*this);
    // One statement: what the deletions refer to goes with them, checked at its end.
    const auto removed =
        db_.exec("WITH p AS (SELECT r.id FROM requests r WHERE r.received < tavro_now_ms() + $1::bigint AND r.emptied"
                 " AND NOT EXISTS (SELECT 1 FROM deliveries d WHERE d.request = r.id AND d.state = 'pending')"
                 " AND NOT EXISTS (SELECT 1 FROM escalations e WHERE e.request = r.id AND e.state = 'open')"
                 " ORDER BY r.id LIMIT $2 FOR UPDATE SKIP LOCKED),"
                 " t AS (DELETE FROM acknowledgement_tokens WHERE delivery IN"
                 " (SELECT d.id FROM deliveries d WHERE d.request IN (SELECT id FROM p))),"
                 " d AS (DELETE FROM deliveries WHERE request IN (SELECT id FROM p)),"
                 " e AS (DELETE FROM escalations WHERE request IN (SELECT id FROM p))"
                 " DELETE FROM requests WHERE id IN (SELECT id FROM p) RETURNING id",
                 {takenBeforeMs - clock_.nowMs(), static_cast<std::int64_t>(limit)});
    t.commit();
    return removed.rows();
}

int PostgresOutbox::deliveries(const QString& state)
{
    return static_cast<int>(db_.exec("SELECT count(*) FROM deliveries WHERE state = $1", {state}).number(0, 0));
}

std::vector<OwedMessage> PostgresOutbox::owe(const RequestReport& report)
{
    // As in take(), a transaction already open is joined and left for its owner to commit, so that
    // the report stands or falls with the change it tells of.
    std::optional<Transaction> own;
    if (!db_.inTransaction())
        own.emplace(*this);
    std::vector<OwedMessage> out = owed_.owe(report);
    if (own)
        own->commit();
    return out;
}

std::vector<AuditEvent> PostgresOutbox::audit(std::int64_t fromMs, std::int64_t toMs)
{
    return owed_.audit(fromMs, toMs);
}

std::vector<OwedMessage> PostgresOutbox::owedAfter(std::int64_t after, int limit) { return owed_.after(after, limit); }

void PostgresOutbox::published(const std::vector<std::int64_t>& ids)
{
    // An empty list returns without touching the database.
    if (!ids.empty())
        owed_.remove(ids);
}

}  // namespace tavro::notify
