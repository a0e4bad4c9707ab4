// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavro::db {

class AccessImportCache;
class Connection;

// The database engine over files: SQLite 3 files, and Access files of the Jet 3, Jet 4 and ACE
// formats, recognised by their header whatever their extension. Access files are imported
// into an in-memory SQLite database, once per file version in the import cache the engine is
// given, so that every query runs in one query language. Everything is read-only: a file is
// read as it lies, and nothing (no journal, no -wal or -shm file) is written beside it. A file
// is checked before any library opens it: a regular file only (a FIFO would hold SQLite and
// mdbtools up for ever), no larger than a database, and inside the folder the engine is given.
class FileDatabaseEngine : public DatabaseEngine, private Workspace {
public:
    // An engine with an import cache of its own.
    FileDatabaseEngine();
    // An engine that shares the platform's import cache. folder, when given, names the folder
    // a database must lie in after symbolic links (the installation), asked at each open.
    explicit FileDatabaseEngine(std::shared_ptr<AccessImportCache> imports, std::function<QString()> folder = nullptr);
    ~FileDatabaseEngine() override;
    Workspace& defaultWorkspace() override { return *this; }

    enum class Format { Missing, NotRegularFile, Unreadable, Unknown, Sqlite, Access };
    static Format detect(const QString& path);

private:
    std::shared_ptr<Database> OpenDatabase(const QString& fullPath) override;
    std::shared_ptr<AccessImportCache> imports_;
    std::function<QString()> folder_;
    // The SQLite files opened last, by identity, with their connections.
    struct ConnectionKey {
        std::uint64_t device = 0, inode = 0;
        qint64 size = 0, modified = 0;
        bool operator==(const ConnectionKey&) const = default;
    };
    std::vector<std::pair<ConnectionKey, std::shared_ptr<Connection>>> connections_;
};

}  // namespace tavro::db
