// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/postgres_schema.h"

namespace tavro::notify {

namespace {

// Held while the schema is made, so that gateways starting together do not make it at once.
constexpr std::int64_t schemaLock = 0x7461'7672'6f6e'6f74;  // "tavronot"

}  // namespace

// Everything runs in one transaction, so other gateways see the whole new schema or none of it.
// Tables come before those that reference them.
void preparePostgresOutbox(PostgresConnection& db)
{
    PostgresTransaction t(db);
    {
        // Taken first, because IF NOT EXISTS alone can still fail when two sessions create the
        // same table at once. The lock ends with the transaction, so nothing has to release it.
        db.exec("SELECT pg_advisory_xact_lock($1)", {schemaLock});
        // clock_timestamp() moves on within a transaction, where now() would stay at its start.
        db.exec("CREATE OR REPLACE FUNCTION tavro_now_ms() RETURNS bigint LANGUAGE sql VOLATILE"
                " AS $$ SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint $$");
        // The unique key is what lets only one gateway store a given request.
        db.exec("CREATE TABLE IF NOT EXISTS requests ("
                " id bigserial PRIMARY KEY, key text NOT NULL UNIQUE, panel text NOT NULL, variable text NOT NULL,"
                " text text NOT NULL, received bigint NOT NULL, emptied boolean NOT NULL DEFAULT false,"
                " state text NOT NULL, reason text)");
        // Covers only rows not yet emptied; a query must state that condition to use it.
        db.exec("CREATE INDEX IF NOT EXISTS requests_waiting ON requests (panel, variable, id) WHERE NOT emptied");
        // IF NOT EXISTS leaves an existing table as it is, so a column added here later also needs
        // an ALTER TABLE, like the one below. The reference does not cascade: a request can be
        // deleted only after its deliveries.
        db.exec("CREATE TABLE IF NOT EXISTS deliveries ("
                " id bigserial PRIMARY KEY, request bigint NOT NULL REFERENCES requests(id), channel text NOT NULL,"
                " list text NOT NULL, position integer NOT NULL, recipient text NOT NULL, subject text NOT NULL,"
                " body text NOT NULL, state text NOT NULL DEFAULT 'pending', attempts integer NOT NULL DEFAULT 0,"
                " unconfirmed integer NOT NULL DEFAULT 0, due bigint NOT NULL, error text, key text NOT NULL,"
                " reply text, claimed_by text, claimed_until bigint)");
        // The recipient's name and language, where the configuration gave them; a database of an
        // earlier version gains them.
        db.exec("ALTER TABLE deliveries ADD COLUMN IF NOT EXISTS name text, ADD COLUMN IF NOT EXISTS language text");
        // Within a channel, pending rows come in due order, with the id settling ties.
        db.exec("CREATE INDEX IF NOT EXISTS deliveries_due ON deliveries (channel, due, id) WHERE state = 'pending'");
        // Also spares a scan of the table when deleting a request makes the server check for
        // deliveries that refer to it.
        db.exec("CREATE INDEX IF NOT EXISTS deliveries_request ON deliveries (request, id)");
        db.exec("CREATE INDEX IF NOT EXISTS deliveries_state ON deliveries (state)");
        // With the request as primary key, a request has at most one escalation. Step 0 is what
        // owe() reads as not yet escalated.
        db.exec("CREATE TABLE IF NOT EXISTS escalations ("
                " request bigint PRIMARY KEY REFERENCES requests(id), entry text NOT NULL, channel text NOT NULL,"
                " list text NOT NULL, step integer NOT NULL DEFAULT 0, due bigint,"
                " state text NOT NULL DEFAULT 'open', acknowledged_by text, acknowledged_at bigint)");
        db.exec("CREATE INDEX IF NOT EXISTS escalations_due ON escalations (due) WHERE state = 'open'");
        // These rows refer to deliveries without a cascade, so they must be deleted first.
        db.exec("CREATE TABLE IF NOT EXISTS acknowledgement_tokens ("
                " hash text PRIMARY KEY, delivery bigint NOT NULL REFERENCES deliveries(id), kind text NOT NULL,"
                " expires bigint NOT NULL, used bigint)");
        db.exec("CREATE INDEX IF NOT EXISTS acknowledgement_replies ON acknowledgement_tokens (expires, delivery)"
                " WHERE kind = 'reply'");
        // A request's credentials go with it when it is purged.
        db.exec("CREATE INDEX IF NOT EXISTS acknowledgement_deliveries ON acknowledgement_tokens (delivery)");
        // Every report, as it was made, for the audit: a record, never owed to anyone.
        db.exec(
            "CREATE TABLE IF NOT EXISTS audit (id bigserial PRIMARY KEY, at bigint NOT NULL, panel text NOT NULL,"
            " variable text NOT NULL, request text NOT NULL, state text NOT NULL, reason text, by text, step text)");
        // Matches the range and the order that audit() asks for.
        db.exec("CREATE INDEX IF NOT EXISTS audit_at ON audit (at, id)");
        db.exec("CREATE TABLE IF NOT EXISTS owed_messages ("
                " id bigserial PRIMARY KEY, topic text NOT NULL, payload bytea NOT NULL, retained boolean NOT NULL)");
        // Serves the delete by topic in owe().
        db.exec("CREATE INDEX IF NOT EXISTS owed_retained ON owed_messages (topic) WHERE retained");
        t.commit();
    }
}

}  // namespace tavro::notify
