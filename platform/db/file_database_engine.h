#pragma once

#include "src/shared/database.h"

#include <QString>

#include <map>
#include <memory>

namespace tavro::db {

class AccessImportCache;
class Connection;

// The database engine over files: SQLite 3 files, and Access files of the Jet 3, Jet 4 and ACE
// formats, recognised by their header whatever their extension. Access files are imported
// into an in-memory SQLite database, once per file version in the import cache the engine is
// given, so that every query runs in one query language. Everything is read-only.
class FileDatabaseEngine : public DatabaseEngine, private Workspace {
public:
    // An engine with an import cache of its own.
    FileDatabaseEngine();
    // An engine that shares the platform's import cache.
    explicit FileDatabaseEngine(std::shared_ptr<AccessImportCache> imports);
    ~FileDatabaseEngine() override;
    Workspace& defaultWorkspace() override { return *this; }

    enum class Format { Missing, Directory, Unreadable, Unknown, Sqlite, Access };
    static Format detect(const QString& path);

private:
    std::shared_ptr<Database> OpenDatabase(const QString& fullPath) override;
    std::shared_ptr<AccessImportCache> imports_;
};

}  // namespace tavro::db
