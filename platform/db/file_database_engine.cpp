// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/db/file_database_engine.h"

#include "platform/db/access_import_cache.h"
#include "platform/db/sqlite_database.h"
#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QUrl>

#include <sys/stat.h>

#include <sqlite3.h>

namespace tavro::db {

namespace {

const QString source = QStringLiteral("Tavro.Database");

}  // namespace

FileDatabaseEngine::FileDatabaseEngine() : imports_(std::make_shared<AccessImportCache>()) {}

FileDatabaseEngine::FileDatabaseEngine(std::shared_ptr<AccessImportCache> imports, std::function<QString()> folder)
    : imports_(std::move(imports)), folder_(std::move(folder))
{
}

FileDatabaseEngine::~FileDatabaseEngine() = default;

namespace {

FileDatabaseEngine::Format formatOf(OutsideFile& file)
{
    using Format = FileDatabaseEngine::Format;
    switch (file.problem()) {
    case FileProblem::None: break;
    case FileProblem::Missing: return Format::Missing;
    case FileProblem::NotRegularFile: return Format::NotRegularFile;
    default: return Format::Unreadable;
    }
    const QByteArray header = file.readAt(0, 32);
    if (header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Format::Sqlite;
    if (header.size() >= 20 && (header.mid(4, 16) == QByteArray("Standard Jet DB\0", 16) ||
                                header.mid(4, 16) == QByteArray("Standard ACE DB\0", 16)))
        return Format::Access;
    return Format::Unknown;
}

// The file as SQLite opens it: the open file the reader checked, by its descriptor, so that
// SQLite reads what was checked whatever its name leads to by now; read-only, and immutable, so
// that SQLite neither locks it nor opens it, or a journal, a -wal or -shm file beside it, again
// by a name. A file in WAL mode is read from the database file itself, which holds everything
// once its writer has closed it; so it reads on a read-only folder too.
QByteArray immutableUri(const OutsideFile& file)
{
    return QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(file.descriptor())).toEncoded() +
           "?mode=ro&immutable=1";
}

}  // namespace

FileDatabaseEngine::Format FileDatabaseEngine::detect(const QString& path)
{
    OutsideFile file(path, FileKind::Database);
    return formatOf(file);
}

std::shared_ptr<Database> FileDatabaseEngine::OpenDatabase(const QString& fullPath)
{
    if (fullPath.isEmpty())
        throw Failure(DatabaseFileNotFound, QStringLiteral("cannot open: no file name given"), source, lcDb);
    OutsideFile file(fullPath, FileKind::Database, folder_ ? folder_() : QString());
    switch (formatOf(file)) {
    case Format::Missing:
        throw Failure(DatabaseFileNotFound, QStringLiteral("cannot open: %1 (no such file)").arg(fullPath), source,
                      lcDb);
    case Format::NotRegularFile:
        throw Failure(InvalidDatabasePath, QStringLiteral("cannot open: %1 (not a regular file)").arg(fullPath), source,
                      lcDb);
    case Format::Unreadable:
        throw Failure(file.problem() == FileProblem::OutsideFolder ? InvalidDatabasePath : CannotOpenDatabase,
                      QStringLiteral("cannot open: %1 (%2)").arg(fullPath, file.why()), source, lcDb);
    case Format::Unknown:
        throw Failure(UnrecognizedDatabaseFormat, QStringLiteral("not a database: %1").arg(fullPath), source, lcDb);
    case Format::Access: return std::make_shared<SqliteDatabase>(imports_->connection(file));
    case Format::Sqlite: break;
    }
    // A file opened before, unchanged since (the same file, size and time of change), is read
    // on the connection made then, with the statements it prepared: a help reopens its
    // database each time it is shown.
    struct stat status {};
    const bool identified = fstat(file.descriptor(), &status) == 0;
    const ConnectionKey key{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                            file.size(), file.modified()};
    if (identified)
        for (const auto& [known, connection] : connections_)
            if (known == key)
                return std::make_shared<SqliteDatabase>(connection);
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(immutableUri(file).constData(), &opened,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteHandle handle(opened);
    if (rc != SQLITE_OK)
        throw Failure(CannotOpenDatabase,
                      QStringLiteral("cannot open: %1 (%2)").arg(fullPath, QString::fromUtf8(sqlite3_errstr(rc))),
                      source, lcDb);
    // The connection reads the schema: a damaged header fails now rather than at the first query.
    auto connection = std::make_shared<Connection>(std::move(handle), fullPath);
    if (identified) {
        constexpr size_t kept = 4;
        if (connections_.size() == kept)
            connections_.erase(connections_.begin());
        connections_.emplace_back(key, connection);
    }
    return std::make_shared<SqliteDatabase>(std::move(connection));
}

}  // namespace tavro::db
