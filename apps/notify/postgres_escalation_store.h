// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/escalation_store.h"
#include "apps/notify/postgres_connection.h"
#include "apps/notify/postgres_owed_messages.h"

namespace tavro::notify {

// The escalation store in the shared outbox's database: any gateway's endpoint takes any token,
// and of gateways that find the same step due, the first to advance it notifies it. Expiries and
// due times are the database server's clock, like the outbox's.
class PostgresEscalationStore final : public EscalationStore {
public:
    // Connects and makes the tables where they are missing. Throws a Failure naming the database.
    PostgresEscalationStore(const OutboxSettings& settings, const Clock& clock);

    // Stores the escalation of a request the outbox is taking, on the outbox's connection inside
    // its transaction. With credentialSeconds, every delivery of the request gets its link token
    // or reply code.
    static void open(PostgresConnection& db, const Clock& clock, std::int64_t request,
                     const EscalationOpening& opening);

    std::vector<Due> due() override;
    std::optional<std::int64_t> nextDue() override;
    std::optional<std::vector<OwedMessage>> advance(const Due& escalation, int step, const QString& stepName,
                                                    const std::vector<notify::Recipient>& recipients,
                                                    std::optional<std::int64_t> nextDueMs, const QString& reason,
                                                    int validSeconds) override;
    std::optional<Acknowledgement> acknowledged(const QString& key) override;

protected:
    Acknowledgement settle(const QString& hash, Use use) override;
    void store(const Credential& credential, std::int64_t delivery, std::int64_t expiresMs) override;
    std::vector<Recipient> replyRecipients(std::int64_t expiringAfterMs) override;
    bool known(const QString& hash) override;
    std::int64_t nowMs() const override { return clock_.nowMs(); }

private:
    // The credential's hash among the tokens and its clear text with the delivery, within the
    // caller's transaction; it expires validMs after now.
    static void keep(PostgresConnection& db, const Credential& credential, std::int64_t delivery, std::int64_t validMs);

    const Clock& clock_;
    PostgresConnection db_;
    PostgresOwedMessages owed_{db_};
};

}  // namespace tavro::notify
