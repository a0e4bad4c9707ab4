// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/outbox_file.h"

#include "src/shared/failure.h"

#include <chrono>
#include <thread>

namespace tavro::notify {

namespace {

// The file is shared by the intake, the delivery threads' commits and the reports, each writing
// in short transactions: a writer that finds it locked tries again every 200 microseconds, not
// after SQLite's own waits of up to 100 ms, for at most 10 s.
int retryWhileLocked(void*, int attempts)
{
    constexpr int most = 50000;
    if (attempts >= most)
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return 1;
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
    sqlite3_busy_handler(db, retryWhileLocked, nullptr);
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

}  // namespace tavro::notify
