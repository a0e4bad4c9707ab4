#pragma once

#include "tavro/shared/database.h"

#include <QString>

#include <map>
#include <memory>

namespace tavro::db {

class Connection;

// The database engine over files: SQLite 3 files, and Access files of the Jet 3, Jet 4 and ACE
// formats, recognised by their header whatever their extension. Access files are imported
// once into an in-memory SQLite database, cached per process by path, size and modification
// time, so that every query runs in one query language. Everything is read-only.
class FileDatabaseEngine : public DatabaseEngine, private Workspace {
public:
    FileDatabaseEngine();
    ~FileDatabaseEngine() override;
    Workspace& defaultWorkspace() override { return *this; }

    enum class Format { Missing, Directory, Unreadable, Unknown, Sqlite, Access };
    static Format detect(const QString& path);

private:
    std::shared_ptr<Database> OpenDatabase(const QString& fullPath) override;
    std::shared_ptr<Connection> importedAccessFile(const QString& path);
};

}  // namespace tavro::db
