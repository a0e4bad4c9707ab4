/*
 * Stores translated texts in one SQLite database through a small wrapper around the sqlite3 C
 * interface. writeTexts first verifies the file, then opens a Writer on its resolved path and runs
 * one UPDATE per text, with an INSERT where no row matched, between BEGIN IMMEDIATE and COMMIT.
 * Errors from sqlite3 leave as a Failure through Writer::fail, and unwinding finalizes the
 * statement and closes the connection. That is why nothing here rolls back explicitly.
 */
#include "apps/check/translation_writer.h"

#include "platform/db/file_database_engine.h"
#include "platform/db/sqlite_handle.h"
#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

namespace tavro::check {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Owns the connection for one series of statements. The path is what gets opened, while the origin
// is only the name used in error messages.
class Writer {
public:
    Writer(const QString& path, const QString& origin) : origin_(origin)
    {
        sqlite3* raw = nullptr;
        // Without the create flag a missing file is an error and no empty database appears in its
        // place.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        // Taken over before the result is tested: sqlite3 usually hands out a handle even when
        // opening fails, and it carries the error message and must be closed.
        handle_.reset(raw);
        if (rc != SQLITE_OK)
            fail(QStringLiteral("cannot open it for writing"));
    }

    void execute(const char* sql) { run(sql, {}); }

    // Runs one statement with its parameters; gives the rows it changed.
    int run(const QString& sql, const std::vector<Value>& parameters)
    {
        sqlite3_stmt* raw = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(handle_.get(), utf8.constData(), static_cast<int>(utf8.size()), &raw, nullptr) !=
            SQLITE_OK)
            fail(sql);
        // From here on each throw finalizes the statement. When preparing fails there is nothing
        // to finalize, as sqlite3 leaves the pointer null.
        const Statement statement(raw);
        for (size_t i = 0; i < parameters.size(); ++i) {
            const Value& v = parameters[i];
            // SQLite numbers parameters from 1, the vector from 0.
            const int index = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (v.isInteger())
                rc = sqlite3_bind_int64(raw, index, static_cast<sqlite3_int64>(v.toDouble()));
            else {
                const QByteArray text = v.toText().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the array
                // is gone before the statement is stepped.
                rc = sqlite3_bind_text(raw, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                fail(sql);
        }
        // One step has to finish the statement, so a query that returns rows would count as a
        // failure.
        if (sqlite3_step(raw) != SQLITE_DONE)
            fail(sql);
        return sqlite3_changes(handle_.get());
    }

    [[noreturn]] void fail(const QString& what)
    {
        throw Failure(QueryFailed, QStringLiteral("cannot write %1 (%2): %3")
                                       .arg(origin_, what,
                                            handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_.get()))
                                                    : QStringLiteral("out of memory")));
    }

private:
    QString origin_;
    db::SqliteHandle handle_;
};

QLatin1String name(const char* identifier) { return QLatin1String(identifier); }

}  // namespace

void writeTexts(const QString& database, const QString& installation, const std::vector<TextChange>& changes)
{
    // The file must be what the engine reads it as, and lie inside the installation.
    OutsideFile file(database, FileKind::Database, installation);
    if (!file.isOpen())
        throw Failure(FileNotFound, file.why());
    if (db::FileDatabaseEngine::detect(file.realPath()) != db::FileDatabaseEngine::Format::Sqlite)
        throw Failure(UnrecognizedDatabaseFormat, QStringLiteral("%1 is no SQLite file").arg(database));
    Writer writer(file.realPath(), database);
    // A failure leaves the transaction open, and closing the connection rolls it back.
    writer.execute("BEGIN IMMEDIATE");
    for (const TextChange& c : changes) {
        // For key columns K1 and K2 the condition reads "K1 = ? AND K2 = ?", with COLLATE NOCASE
        // after the first placeholder when the store asks for it.
        const TextStore& s = c.store;
        // Table and column names are this program's own constants; the values are parameters.
        const QString where =
            QStringLiteral("%1 = ?%2 AND %3 = ?")
                .arg(name(s.keyColumns[0]), s.keyWithoutCase ? QStringLiteral(" COLLATE NOCASE") : QString(),
                     name(s.keyColumns[1]));
        // SQLite counts matched rows even when the new value equals the old, so 0 means that no
        // row has these keys. The text comes first in the parameters here but last in the INSERT.
        const int updated =
            writer.run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(name(s.table), name(s.column), where),
                       {Value(c.text), s.keys[0], s.keys[1]});
        if (updated == 0)
            writer.run(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                           .arg(name(s.table), name(s.keyColumns[0]), name(s.keyColumns[1]), name(s.column)),
                       {s.keys[0], s.keys[1], Value(c.text)});
    }
    writer.execute("COMMIT");
}

}  // namespace tavro::check
