// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/outbox.h"
#include "apps/notify/postgres_connection.h"
#include "apps/notify/postgres_owed_messages.h"

namespace tavro::notify {

// The outbox the plant's gateways share, in a PostgreSQL database. A request is one row whatever
// number of gateways the broker hands it to: its key and its panel's variable join them, and the
// first to store it takes it. A delivery is sent by the gateway that claims it: due() claims what
// it returns for the lease (renewed by every due() that returns it again), skipping what another
// gateway holds; a claim ends when its delivery is settled or the lease runs out, so a gateway
// that died leaves its deliveries to the others. Due times and leases are the database server's
// clock, the one all gateways share: a gateway converts each to and from its own clock as a delay.
class PostgresOutbox final : public Outbox {
public:
    // Connects and makes the tables where they are missing. Throws a Failure naming the database.
    PostgresOutbox(const OutboxSettings& settings, const Clock& clock);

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
    void begin() override { db_.begin(); }
    void commit() override { db_.commit(); }
    void rollback() noexcept override { db_.rollback(); }

private:
    const Clock& clock_;
    QString gateway_;
    std::int64_t leaseMs_;
    PostgresConnection db_;
    PostgresOwedMessages owed_{db_};
};

}  // namespace tavro::notify
