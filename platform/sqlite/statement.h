// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <sqlite3.h>

#include <cstdint>

namespace tavro::sqlite {

// The one wrapper of SQLite statements and transactions on a connection, for the database engine
// and for the programs that keep a file of their own (the gateway's outbox). Every failure is a
// Failure (QueryFailed) whose description begins with the origin given, the file's name, and
// gives SQLite's reason.

// Runs statements that return no rows.
void execute(sqlite3* db, const char* sql, const QString& origin);

// A prepared statement, finalised when it goes out of scope; kept: prepared for many uses, each
// through a Query.
class Statement {
public:
    enum class Use { Once, Kept };
    Statement(sqlite3* db, const char* sql, const QString& origin, Use use = Use::Once);
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, const QString& v);
    Statement& bind(int i, const char* v);
    Statement& bind(int i, std::int64_t v);
    Statement& bind(int i, const QByteArray& v);
    // True while there is a row.
    bool step();
    QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, i))); }
    QByteArray bytes(int i) const
    {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s_, i)), sqlite3_column_bytes(s_, i));
    }
    std::int64_t number(int i) const { return sqlite3_column_int64(s_, i); }
    bool isNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
    // Ready for the next use, its bindings cleared.
    void reset();

private:
    sqlite3* db_;
    QString origin_;
    sqlite3_stmt* s_ = nullptr;
};

// One use of a kept statement: reset when the use ends, so that no read stays open behind it.
class Query {
public:
    explicit Query(Statement& statement) : statement_(statement) {}
    ~Query() { statement_.reset(); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Statement* operator->() { return &statement_; }

private:
    Statement& statement_;
};

// Changes made while it lives are one transaction: committed durably, once, by commit(), and
// rolled back when it ends without. One at a time per connection.
class Transaction {
public:
    // Throws when it cannot begin (another writer holds the file past the busy time-out).
    Transaction(sqlite3* db, const QString& origin);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Throws when the commit fails; nothing of it is stored then.
    void commit();

private:
    sqlite3* db_;
    QString origin_;
    bool open_ = true;
};

}  // namespace tavro::sqlite
