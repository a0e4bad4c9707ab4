// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/db/sqlite_handle.h"
#include "src/shared/database.h"

#include <QString>

#include <QByteArray>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavro::db {

// One open SQLite connection, shared by a database and its record sets; closed with the last
// reference. Every statement has a budget of work over all its steps, in units of a thousand
// of the library's virtual-machine instructions, and each row handed out costs one unit more
// for what its reader does with it: a statement that needs more is interrupted
// (SQLITE_INTERRUPT), so that no query and no walk, however the file's tables and views are
// made, holds up the screen. Work rather than time, so that a slow or busy machine reads the
// same files as a fast one. The budget grows with what the file holds (its pages in use, not
// its size on disk), up to a fixed cap, so that a large, healthy file is read whole and a
// padded one gets no more. Reckoning the budget reads the file's schema, so a file that SQLite
// cannot read as a database fails when the connection is made.
class Connection {
public:
    // Throws a Failure naming origin for a file that is not a database.
    Connection(SqliteHandle handle, QString origin);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return handle_.get(); }
    // The file the data came from, for failure messages.
    const QString& origin() const { return origin_; }
    // A new statement's budget, in thousands of instructions.
    std::int64_t statementBudget() const { return budget_; }
    // The library interrupts the running step once the work left is used up; the step hands
    // back what it left.
    void startStep(std::int64_t workLeft) { workLeft_ = workLeft - 1; }
    std::int64_t endStep() { return std::exchange(workLeft_, unlimited); }

    // A prepared statement of this SQL that no one uses, reset and without bindings, if the
    // connection kept one; the caller owns it and hands it back with keep().
    sqlite3_stmt* reuse(const QByteArray& sql);
    // Takes back a statement prepared on this connection, for the next reuse of its SQL: a
    // topic's statements are the same each time its help opens.
    void keep(sqlite3_stmt* statement) noexcept;

private:
    static constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();
    static int budgetUsedUp(void* connection);

    SqliteHandle handle_;
    QString origin_;
    std::int64_t budget_;
    std::int64_t workLeft_ = unlimited;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>> idle_;
};

// A database over a connection: tables and queries with bound parameters.
class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
    std::shared_ptr<Recordset> OpenRecordset(const QString& source, const std::vector<Value>& parameters) override;

private:
    std::shared_ptr<Connection> connection_;
};

// The engine's type code for a declared column type.
int fieldTypeForDeclaredType(const QString& declaredType);

}  // namespace tavro::db
