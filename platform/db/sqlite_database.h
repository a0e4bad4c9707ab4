#pragma once

#include "tavro/db/sqlite_handle.h"
#include "tavro/shared/database.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

struct sqlite3;

namespace tavro::db {

// One open SQLite connection, shared by a database and its record sets; closed with the last
// reference. Every statement has a time budget, like the Access import: from its preparation
// on, a step that runs past it is interrupted by the library (SQLITE_INTERRUPT), so that no
// query and no walk, however the file's tables and views are made, holds up the screen. The
// budget grows with the file, so a large, healthy file is read whole.
class Connection {
public:
    using Clock = std::chrono::steady_clock;
    Connection(SqliteHandle handle, QString origin);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return handle_.get(); }
    // The file the data came from, for failure messages.
    const QString& origin() const { return origin_; }
    Clock::duration statementBudget() const { return budget_; }
    // The library interrupts the running step once the deadline has passed.
    void setDeadline(Clock::time_point deadline) { deadline_ = deadline.time_since_epoch().count(); }
    void clearDeadline() { deadline_ = Clock::time_point::max().time_since_epoch().count(); }

private:
    static int pastDeadline(void* connection);

    SqliteHandle handle_;
    QString origin_;
    Clock::duration budget_;
    std::atomic<Clock::rep> deadline_;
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
