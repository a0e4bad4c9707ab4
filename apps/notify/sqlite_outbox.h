// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/outbox.h"
#include "apps/notify/outbox_file.h"
#include "apps/notify/sqlite_owed_messages.h"

#include <memory>

namespace tavro::notify {

// The outbox of a gateway of its own, in one SQLite file (see the file's connection). Its
// statements are prepared once, when it opens.
class SqliteOutbox final : public Outbox {
public:
    // Opens or creates the file. Throws a Failure naming it when it cannot be used.
    SqliteOutbox(const QString& file, const Clock& clock);
    ~SqliteOutbox() override;
    SqliteOutbox(const SqliteOutbox&) = delete;
    SqliteOutbox& operator=(const SqliteOutbox&) = delete;

    TakenRequest take(const QString& panel, const QString& variable, const QString& text, const QByteArray& identity,
                      const std::function<RequestPlan()>& plan, const OpensEscalation& escalation = {}) override;
    void markEmptied(const QString& panel, const QString& variable) override;
    std::vector<Delivery> due(Channel channel, int limit) override;
    std::optional<std::int64_t> nextDue(Channel channel) override;
    void markSent(std::int64_t delivery) override;
    void markRetry(std::int64_t delivery, int attempts, int unconfirmed, std::int64_t dueMs,
                   const QString& error) override;
    void markFailed(std::int64_t delivery, int attempts, int unconfirmed, const QString& error) override;
    QString requestState(const QString& key) override;
    int purgeSettled(std::int64_t takenBeforeMs, int limit) override;
    int deliveries(const QString& state) override;
    std::vector<OwedMessage> owe(const RequestReport& report) override;
    std::vector<OwedMessage> owedAfter(std::int64_t after, int limit) override;
    std::vector<AuditEvent> audit(std::int64_t fromMs, std::int64_t toMs) override;
    void published(const std::vector<std::int64_t>& ids) override;

protected:
    void begin() override;
    void commit() override;
    void rollback() noexcept override;

private:
    struct Statements;
    bool inTransaction() const;
    QString file_;
    const Clock& clock_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    std::unique_ptr<SqliteOwedMessages> owed_;
    std::unique_ptr<notify::Transaction> transaction_;
};

}  // namespace tavro::notify
