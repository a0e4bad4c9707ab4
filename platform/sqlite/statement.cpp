// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/sqlite/statement.h"

#include "src/shared/failure.h"

namespace tavro::sqlite {

namespace {

// Turns SQLite failures into exceptions. Prepare and step report the connection's last error
// through fail, while execute passes on the message sqlite3_exec allocates. Transaction begins and
// commits through execute, so both can throw; its destructor ignores a failed rollback, as a throw
// there would end the program.
[[noreturn]] void fail(sqlite3* db, const QString& origin)
{
    throw Failure(QueryFailed, QStringLiteral("%1: %2").arg(origin, QString::fromUtf8(sqlite3_errmsg(db))),
                  QStringLiteral("Tavro.Database"));
}

}  // namespace

void execute(sqlite3* db, const char* sql, const QString& origin)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : "unknown error");
        // The message is SQLite's allocation, so it is freed after the copy and before the throw.
        sqlite3_free(message);
        throw Failure(QueryFailed, QStringLiteral("%1: %2").arg(origin, why), QStringLiteral("Tavro.Database"));
    }
}

Statement::Statement(sqlite3* db, const char* sql, const QString& origin, Use use) : db_(db), origin_(origin)
{
    if (sqlite3_prepare_v3(db, sql, -1, use == Use::Kept ? SQLITE_PREPARE_PERSISTENT : 0, &s_, nullptr) != SQLITE_OK)
        fail(db_, origin_);
}

Statement& Statement::bind(int i, const QString& v)
{
    const QByteArray b = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is gone on return.
    sqlite3_bind_text(s_, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int i, const char* v)
{
    // Nothing is copied here: v must stay valid while it is bound, as a literal does.
    sqlite3_bind_text(s_, i, v, -1, SQLITE_STATIC);
    return *this;
}

Statement& Statement::bind(int i, const QByteArray& v)
{
    sqlite3_bind_blob(s_, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int i, std::int64_t v)
{
    sqlite3_bind_int64(s_, i, v);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(db_, origin_);
    return false;
}

void Statement::reset()
{
    // A reset alone keeps the bindings; once cleared, a parameter not bound again reads as NULL.
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

Transaction::Transaction(sqlite3* db, const QString& origin) : db_(db), origin_(origin)
{
    // IMMEDIATE takes the write lock now, not at the first write.
    execute(db_, "BEGIN IMMEDIATE", origin_);
}

Transaction::~Transaction()
{
    // A failed statement may have ended the transaction already: nothing is left to roll back.
    if (open_ && sqlite3_get_autocommit(db_) == 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    execute(db_, "COMMIT", origin_);
    // Stays true when COMMIT throws, so the destructor still rolls back an open transaction.
    open_ = false;
}

}  // namespace tavro::sqlite
