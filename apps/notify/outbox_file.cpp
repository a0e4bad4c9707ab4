#include "apps/notify/outbox_file.h"

#include "src/shared/failure.h"

namespace tavro::notify {

namespace {

[[noreturn]] void fail(sqlite3* db, const QString& file)
{
    throw Failure(QueryFailed, QStringLiteral("outbox %1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(db))),
                  QStringLiteral("Tavro.Notify"));
}

}  // namespace

sqlite3* openOutboxFile(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open the outbox %1: %2").arg(file, why),
                      QStringLiteral("Tavro.Notify"));
    }
    sqlite3_busy_timeout(db, 10000);
    try {
        // FULL makes every commit reach the disk before it returns.
        execute(db, "PRAGMA journal_mode=WAL", file);
        execute(db, "PRAGMA synchronous=FULL", file);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

void execute(sqlite3* db, const char* sql, const QString& file)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        throw Failure(QueryFailed, QStringLiteral("outbox %1: %2").arg(file, why), QStringLiteral("Tavro.Notify"));
    }
}

Statement::Statement(sqlite3* db, const char* sql, const QString& file, Use use) : db_(db), file_(file)
{
    if (sqlite3_prepare_v3(db, sql, -1, use == Use::Kept ? SQLITE_PREPARE_PERSISTENT : 0, &s_, nullptr) != SQLITE_OK)
        fail(db_, file_);
}

Statement& Statement::bind(int i, const QString& v)
{
    const QByteArray b = v.toUtf8();
    sqlite3_bind_text(s_, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int i, const char* v)
{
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
        fail(db_, file_);
    return false;
}

void Statement::reset()
{
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

Transaction::Transaction(sqlite3* db, const QString& file) : db_(db), file_(file)
{
    execute(db_, "BEGIN IMMEDIATE", file_);
}

Transaction::~Transaction()
{
    // A failed statement may have ended the transaction already: nothing is left to roll back.
    if (open_ && sqlite3_get_autocommit(db_) == 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    execute(db_, "COMMIT", file_);
    open_ = false;
}

}  // namespace tavro::notify
