// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/database.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace tavro::testing {

// One table of a database held in memory: typed columns and rows of values.
struct MemoryTable {
    struct Column {
        QString name;
        int type;  // a FieldType code
    };
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

// The tables of one database file, by name (compared without letter case).
struct MemoryDatabaseFile {
    std::map<QString, MemoryTable> tables;
    MemoryTable& table(const QString& name) { return tables[name.toLower()]; }
};

// A database engine that answers from tables in memory, for tests that do not exercise the
// engine itself. A database is opened by its full path; a path that holds none fails as a
// missing file does. A record set is a table by name or a query of the form
//     SELECT a.*, b, c FROM a [INNER JOIN b ON a.x = b.y] [WHERE a.c = ? AND b.d = ? ...]
// with parameters bound in order; anything else fails as a query the engine cannot run.
// Record sets behave as the file engine's do: EOF, MoveNext past the end, a missing field
// (3265), no current record (3021) and FindFirst with its criteria and NoMatch.
class MemoryDatabaseEngine : public DatabaseEngine, private Workspace {
public:
    // The files are shared with the test, which may fill them before and after opening.
    explicit MemoryDatabaseEngine(std::shared_ptr<std::map<QString, MemoryDatabaseFile>> files)
        : files_(std::move(files))
    {
    }
    Workspace& defaultWorkspace() override { return *this; }

private:
    std::shared_ptr<Database> OpenDatabase(const QString& fullPath) override;
    std::shared_ptr<std::map<QString, MemoryDatabaseFile>> files_;
};

// The key under which a full path's database is kept.
QString memoryDatabaseKey(const QString& fullPath);

}  // namespace tavro::testing
