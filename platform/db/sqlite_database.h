#pragma once

#include "tavro/shared/database.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace tavro::db {

// One open SQLite connection, shared by a database and its record sets; closed with the last
// reference.
class Connection {
public:
    Connection(sqlite3* handle, QString origin) : handle_(handle), origin_(std::move(origin)) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* handle() const { return handle_; }
    // The file the data came from, for failure messages.
    const QString& origin() const { return origin_; }

private:
    sqlite3* handle_;
    QString origin_;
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
