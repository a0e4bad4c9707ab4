// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/owed_messages.h"
#include "apps/notify/postgres_connection.h"

#include <vector>

namespace tavro::notify {

// The owed messages of the shared outbox, in a table of its own, on one of its connections.
// They belong to no gateway: each publishes what its own commits owe, and everything still owed
// after a new connection or when another gateway went away, so that what a dead gateway owed is
// published by the others. Whichever gateway the broker acknowledges a message to removes it.
class PostgresOwedMessages {
public:
    explicit PostgresOwedMessages(PostgresConnection& db) : db_(db) {}

    // Stores the report's messages within the caller's transaction; returns them with their ids.
    std::vector<OwedMessage> owe(const RequestReport& report);
    // At most `limit` owed messages after the id `after`, oldest first.
    std::vector<OwedMessage> after(std::int64_t after, int limit);
    // The broker has them.
    void remove(const std::vector<std::int64_t>& ids);
    // The reports made from fromMs (included) to toMs (excluded), oldest first.
    std::vector<AuditEvent> audit(std::int64_t fromMs, std::int64_t toMs);

private:
    PostgresConnection& db_;
};

}  // namespace tavro::notify
