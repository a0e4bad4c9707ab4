// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/translation_writer.h"

#include "platform/db/sqlite_handle.h"
#include "platform/sqlite/statement.h"
#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tavro::check {

namespace {

// The database is copied a piece at a time.
constexpr qint64 copiedPiece = qint64(1) << 20;

// A connection to the copy; its statements go through the one SQLite wrapper.
class Writer {
public:
    Writer(const QString& path, const QString& origin) : origin_(origin)
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        handle_.reset(raw);
        if (rc != SQLITE_OK)
            throw Failure(QueryFailed, QStringLiteral("cannot write %1 (cannot open it for writing): %2")
                                           .arg(origin_, handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_.get()))
                                                                 : QStringLiteral("out of memory")));
    }

    sqlite3* get() const { return handle_.get(); }
    QString origin(const QString& sql) const { return QStringLiteral("cannot write %1 (%2)").arg(origin_, sql); }

    // Runs one statement with its parameters; gives the rows it changed.
    int run(const QString& sql, const std::vector<Value>& parameters)
    {
        sqlite::Statement statement(handle_.get(), sql.toUtf8().constData(), origin(sql));
        for (size_t i = 0; i < parameters.size(); ++i) {
            const Value& v = parameters[i];
            const int index = static_cast<int>(i) + 1;
            if (v.isInteger())
                statement.bind(index, static_cast<std::int64_t>(v.toDouble()));
            else
                statement.bind(index, v.toText());
        }
        statement.step();
        return sqlite3_changes(handle_.get());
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
    if (file.readAt(0, 16) != QByteArray("SQLite format 3", 16))
        throw Failure(UnrecognizedDatabaseFormat, QStringLiteral("%1 is no SQLite file").arg(database));
    // Changes that another program has not finished would be lost with the copy below.
    for (const char* beside : {"-journal", "-wal"})
        if (QFileInfo(file.realPath() + QLatin1String(beside)).size() > 0)
            throw Failure(PathFileAccessError,
                          QStringLiteral("%1 has unfinished changes in %2%3: open it with sqlite3 once, then import "
                                         "again")
                              .arg(database, QFileInfo(file.realPath()).fileName(), QLatin1String(beside)));

    // The texts go into a copy of the file that was checked, made beside it and renamed over it
    // once they are all in. So a file that has further names (a hard link from outside the
    // installation) keeps its old content under those names, and a panel that opens the file
    // meanwhile reads it whole, before or after.
    const QFileInfo original(file.realPath());
    QTemporaryFile copy(original.dir().filePath(QStringLiteral(".%1.import-XXXXXX").arg(original.fileName())));
    if (!copy.open())
        throw Failure(PathFileAccessError,
                      QStringLiteral("cannot write beside %1: %2").arg(database, copy.errorString()));
    for (qint64 offset = 0; offset < file.size(); offset += copiedPiece) {
        const QByteArray piece = file.readAt(offset, copiedPiece);
        if (piece.isEmpty() || copy.write(piece) != piece.size())
            throw Failure(PathFileAccessError, QStringLiteral("cannot copy %1: %2").arg(database, copy.errorString()));
    }
    struct stat status {};
    if (!copy.flush() || ::fstat(file.descriptor(), &status) != 0 ||
        ::fchmod(copy.handle(), status.st_mode & 07777) != 0)
        throw Failure(PathFileAccessError, QStringLiteral("cannot copy %1: %2").arg(database, copy.errorString()));
    {
        Writer writer(copy.fileName(), database);
        // A failure rolls the transaction back, and the copy is thrown away.
        sqlite::Transaction transaction(writer.get(), writer.origin(QStringLiteral("BEGIN IMMEDIATE")));
        for (const TextChange& c : changes) {
            const TextStore& s = c.store;
            // Table and column names are this program's own constants; the values are parameters.
            const QString where =
                QStringLiteral("%1 = ?%2 AND %3 = ?")
                    .arg(name(s.keyColumns[0]), s.keyWithoutCase ? QStringLiteral(" COLLATE NOCASE") : QString(),
                         name(s.keyColumns[1]));
            const int updated =
                writer.run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(name(s.table), name(s.column), where),
                           {Value(c.text), s.keys[0], s.keys[1]});
            if (updated == 0)
                writer.run(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                               .arg(name(s.table), name(s.keyColumns[0]), name(s.keyColumns[1]), name(s.column)),
                           {s.keys[0], s.keys[1], Value(c.text)});
        }
        transaction.commit();
    }
    if (::fsync(copy.handle()) != 0 ||
        ::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(original.filePath()).constData()) !=
            0)
        throw Failure(PathFileAccessError,
                      QStringLiteral("cannot put the new %1 in place: %2").arg(database, qt_error_string(errno)));
    copy.setAutoRemove(false);
}

}  // namespace tavro::check
