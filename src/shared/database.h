// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace tavro {

// Column type codes of the database engine.
enum FieldType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
    dbDecimal = 20,
};

// A record set positioned on one record. Dropping the last reference closes it; it keeps its
// database alive while it lives.
class Recordset {
public:
    virtual ~Recordset() = default;
    virtual bool Eof() = 0;  // EOF: past the last record
    virtual void MoveNext() = 0;
    // A missing field is failure 3265 naming the field; no current record fails too.
    virtual Value fieldValue(const QString& name) = 0;
    virtual int fieldType(const QString& name) = 0;
    // Moves to the first record, from the start, that meets the criterion and sets NoMatch.
    virtual void FindFirst(const QString& criterion) = 0;
    virtual bool NoMatch() = 0;
};

class Database {
public:
    virtual ~Database() = default;
    // A table name or a query; parameters are bound to the query's placeholders in order.
    virtual std::shared_ptr<Recordset> OpenRecordset(const QString& source,
                                                     const std::vector<Value>& parameters = {}) = 0;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    virtual std::shared_ptr<Database> OpenDatabase(const QString& fullPath) = 0;
};

// The database engine: one object for the module, created on first use.
class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;
    virtual Workspace& defaultWorkspace() = 0;
};

}  // namespace tavro
