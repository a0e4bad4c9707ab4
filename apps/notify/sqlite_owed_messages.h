// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/outbox_file.h"
#include "apps/notify/owed_messages.h"

#include <memory>
#include <vector>

namespace tavro::notify {

// The owed messages of the SQLite outbox, in a table of their own, on one of its connections;
// its statements are prepared once.
class SqliteOwedMessages {
public:
    // Makes the table when it is not there.
    SqliteOwedMessages(sqlite3* db, const QString& file);
    ~SqliteOwedMessages();
    SqliteOwedMessages(const SqliteOwedMessages&) = delete;
    SqliteOwedMessages& operator=(const SqliteOwedMessages&) = delete;

    // Stores the report's messages within the caller's transaction; returns them with their ids.
    std::vector<OwedMessage> owe(const RequestReport& report);
    // At most `limit` owed messages after the id `after`, oldest first.
    std::vector<OwedMessage> after(std::int64_t after, int limit);
    // The broker has them.
    void remove(const std::vector<std::int64_t>& ids);
    // The reports made from fromMs (included) to toMs (excluded), oldest first.
    std::vector<AuditEvent> audit(std::int64_t fromMs, std::int64_t toMs);

private:
    Standing standing(const QString& key);

    sqlite3* db_;
    QString file_;
    Statement insert_, replaced_, after_, remove_, audit_;
    // Prepared on first use: the tables of the requests and their acknowledgements come from the
    // outbox and the escalation store.
    std::unique_ptr<Statement> standing_;
};

}  // namespace tavro::notify
