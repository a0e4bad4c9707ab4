// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/outbox_settings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tavro::notify {

// One libpq connection to the plant's shared outbox database, for one thread. A connection the
// server or the network dropped is made again on the next statement outside a transaction; one
// lost inside a transaction fails it, and the caller tries the whole transaction again. Every
// failure is a Failure naming the database by host, port, database and user, never with the
// password.
class PostgresConnection {
public:
    // Connects. Throws a Failure naming the database when it cannot.
    explicit PostgresConnection(const OutboxSettings& settings);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // A statement's rows; text values, as the server sends them.
    class Result {
    public:
        explicit Result(pg_result* r);
        ~Result();
        Result(Result&& other) noexcept;
        Result(const Result&) = delete;
        Result& operator=(const Result&) = delete;
        int status() const;
        QString commandStatus() const;
        // The SQLSTATE of a failed statement; empty when the failure was the client's (a lost connection).
        QByteArray errorState() const;
        int rows() const;
        bool isNull(int row, int column) const;
        QString text(int row, int column) const;
        std::int64_t number(int row, int column) const;

    private:
        pg_result* r_;
    };

    // A statement parameter: text, a number or NULL.
    using Parameter = std::variant<std::monostate, QString, std::int64_t>;
    // Runs one statement with $1 ... parameters. Throws a Failure naming the database.
    Result exec(const char* sql, std::initializer_list<Parameter> parameters = {});
    Result exec(const char* sql, const std::vector<Parameter>& parameters);

    void begin();
    void commit();
    // Never throws; a lost connection has nothing to roll back.
    void rollback() noexcept;
    bool inTransaction() const { return inTransaction_; }

private:
    void connect();
    [[noreturn]] void fail(const QString& what) const;

    OutboxSettings settings_;
    QString name_;
    pg_conn* db_ = nullptr;
    bool inTransaction_ = false;
};

// One transaction on a connection: committed by commit(), rolled back when it ends without.
class PostgresTransaction {
public:
    explicit PostgresTransaction(PostgresConnection& db) : db_(db) { db_.begin(); }
    ~PostgresTransaction()
    {
        if (db_.inTransaction())
            db_.rollback();
    }
    PostgresTransaction(const PostgresTransaction&) = delete;
    PostgresTransaction& operator=(const PostgresTransaction&) = delete;
    void commit() { db_.commit(); }

private:
    PostgresConnection& db_;
};

// What is wrong with a connection string for the gateway: unreadable, or holding a password
// (which belongs in the password file); nullopt when nothing is.
std::optional<QString> postgresProblem(const QString& connection);

// What a log or failure may say of a connection string: database, host, port and user.
QString describePostgres(const QString& connection);

}  // namespace tavro::notify
