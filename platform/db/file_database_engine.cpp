#include "platform/db/file_database_engine.h"

#include "platform/db/access_import_cache.h"
#include "src/shared/failure.h"
#include "platform/db/sqlite_database.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace tavro::db {

namespace {

const QString source = QStringLiteral("Tavro.Database");

}  // namespace

FileDatabaseEngine::FileDatabaseEngine() : imports_(std::make_shared<AccessImportCache>()) {}

FileDatabaseEngine::FileDatabaseEngine(std::shared_ptr<AccessImportCache> imports) : imports_(std::move(imports)) {}

FileDatabaseEngine::~FileDatabaseEngine() = default;

FileDatabaseEngine::Format FileDatabaseEngine::detect(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Format::Missing;
    if (info.isDir())
        return Format::Directory;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::Unreadable;
    const QByteArray header = file.read(32);
    if (header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Format::Sqlite;
    if (header.size() >= 20 && (header.mid(4, 16) == QByteArray("Standard Jet DB\0", 16) ||
                                header.mid(4, 16) == QByteArray("Standard ACE DB\0", 16)))
        return Format::Access;
    return Format::Unknown;
}

std::shared_ptr<Database> FileDatabaseEngine::OpenDatabase(const QString& fullPath)
{
    if (fullPath.isEmpty())
        throw Failure(DatabaseFileNotFound, QStringLiteral("cannot open: no file name given"), source, lcDb);
    switch (detect(fullPath)) {
    case Format::Missing:
        throw Failure(DatabaseFileNotFound, QStringLiteral("cannot open: %1 (no such file)").arg(fullPath), source,
                      lcDb);
    case Format::Directory:
        throw Failure(InvalidDatabasePath, QStringLiteral("cannot open: %1 (a directory)").arg(fullPath), source, lcDb);
    case Format::Unreadable:
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (not readable)").arg(fullPath), source, lcDb);
    case Format::Unknown:
        throw Failure(UnrecognizedDatabaseFormat, QStringLiteral("not a database: %1").arg(fullPath), source, lcDb);
    case Format::Access: return std::make_shared<SqliteDatabase>(imports_->connection(fullPath));
    case Format::Sqlite: break;
    }
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(fullPath).constData(), &opened, SQLITE_OPEN_READONLY, nullptr);
    auto connection = std::make_shared<Connection>(SqliteHandle(opened), fullPath);
    sqlite3* handle = connection->handle();
    if (rc != SQLITE_OK)
        throw Failure(CannotOpenDatabase,
                      QStringLiteral("cannot open: %1 (%2)").arg(fullPath, QString::fromUtf8(sqlite3_errstr(rc))),
                      source, lcDb);
    // Reading the schema finds a damaged header now rather than at the first query.
    char* error = nullptr;
    if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) != SQLITE_OK) {
        const QString why = QString::fromUtf8(error ? error : "unreadable");
        sqlite3_free(error);
        throw Failure(UnrecognizedDatabaseFormat, QStringLiteral("not a database: %1 (%2)").arg(fullPath, why), source,
                      lcDb);
    }
    return std::make_shared<SqliteDatabase>(std::move(connection));
}

}  // namespace tavro::db
