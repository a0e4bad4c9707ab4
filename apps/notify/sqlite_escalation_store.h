// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/escalation_store.h"
#include "apps/notify/outbox.h"
#include "apps/notify/sqlite_owed_messages.h"

#include <memory>

struct sqlite3;

namespace tavro::notify {

// The escalation store in the tables of its own in the SQLite outbox's file.
class SqliteEscalationStore final : public EscalationStore {
public:
    // Opens the file and makes the tables. Throws a Failure naming the file when it cannot.
    SqliteEscalationStore(const QString& file, const Clock& clock);
    ~SqliteEscalationStore() override;
    SqliteEscalationStore(const SqliteEscalationStore&) = delete;
    SqliteEscalationStore& operator=(const SqliteEscalationStore&) = delete;

    // Makes the tables on a connection of the outbox's file when they are not there.
    static void makeTables(sqlite3* db, const QString& file);
    // Stores the escalation of a request the outbox is taking, on the outbox's connection inside
    // its transaction.
    // With credentialSeconds, every delivery of the request gets its link token or reply code.
    static void open(sqlite3* db, const QString& file, std::int64_t request, const EscalationOpening& opening,
                     std::int64_t nowMs);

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
    void exec(const char* sql);
    // The credential's hash among the tokens and its clear text with the delivery, on a
    // connection inside its transaction.
    static void keep(sqlite3* db, const QString& file, const Credential& credential, std::int64_t delivery,
                     std::int64_t expiresMs);

    QString file_;
    const Clock& clock_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<SqliteOwedMessages> owed_;
};

}  // namespace tavro::notify
