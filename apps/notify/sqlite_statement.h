/*
 * Prepares, binds, steps and reads one SQL statement, throwing a Failure that names the file when
 * preparing or stepping fails. Bind places count from 1 and columns from 0; columns are read only
 * after step() has returned true. The connection must outlive the object.
 */
#pragma once

#include "src/shared/failure.h"

#include <QString>

#include <sqlite3.h>

#include <cstdint>

namespace tavro::notify {

// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql, const QString& file) : db_(db), file_(file)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement& bind(int i, const QString& v)
    {
        const QByteArray b = v.toUtf8();
        // SQLite copies the bytes, since b ends with this call.
        sqlite3_bind_text(s_, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v)
    {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    // True while there is a row.
    bool step()
    {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        // Anything but a row or the end throws, a busy file included.
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, i))); }
    std::int64_t number(int i) const { return sqlite3_column_int64(s_, i); }
    bool isNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

private:
    [[noreturn]] void fail()
    {
        // sqlite3_errmsg gives the connection's latest error, so this must run before any other
        // call on it.
        throw Failure(QueryFailed, QStringLiteral("outbox %1: %2").arg(file_, QString::fromUtf8(sqlite3_errmsg(db_))),
                      QStringLiteral("Tavro.Notify"));
    }
    sqlite3* db_;
    QString file_;
    sqlite3_stmt* s_ = nullptr;
};

}  // namespace tavro::notify
