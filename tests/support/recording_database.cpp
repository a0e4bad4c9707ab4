// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/recording_database.h"

namespace tavro::testing {

namespace {

// Wraps a database engine so that each open, query and recordset call is written to a shared call
// log first and then passed to the wrapped object. The wrappers nest: the engine's workspace
// returns wrapped databases, and those return wrapped recordsets, so logging follows the caller
// down to single fields. They all hold a reference to the same log, which must outlive even a
// recordset the caller keeps. The comma operator in the recordset methods guarantees the order: if
// logging throws, the real call is not made.
class RecordingRecordset : public Recordset {
public:
    RecordingRecordset(CallLog& log, std::shared_ptr<Recordset> real) : log_(log), real_(std::move(real)) {}
    bool Eof() override { return call("rs.eof", QString()), real_->Eof(); }
    void MoveNext() override { call("rs.moveNext", QString()), real_->MoveNext(); }
    Value fieldValue(const QString& name) override { return call("rs.field", name), real_->fieldValue(name); }
    int fieldType(const QString& name) override { return call("rs.fieldType", name), real_->fieldType(name); }
    void FindFirst(const QString& criterion) override { call("rs.findFirst", criterion), real_->FindFirst(criterion); }
    bool NoMatch() override { return call("rs.noMatch", QString()), real_->NoMatch(); }

private:
    void call(const char* op, const QString& argument)
    {
        // fieldValue("Id") logs the operation rs.field with the text "rs.field(Id)"; calls without
        // an argument pass a null string and give "rs.eof()".
        log_.call(QLatin1String(op), QStringLiteral("%1(%2)").arg(QLatin1String(op), argument));
    }
    CallLog& log_;
    std::shared_ptr<Recordset> real_;
};

class RecordingDatabase : public Database {
public:
    RecordingDatabase(CallLog& log, std::shared_ptr<Database> real) : log_(log), real_(std::move(real)) {}
    std::shared_ptr<Recordset> OpenRecordset(const QString& source, const std::vector<Value>& parameters) override
    {
        log_.call(QStringLiteral("db.openRecordset"), QStringLiteral("db.openRecordset(%1)").arg(source));
        return std::make_shared<RecordingRecordset>(log_, real_->OpenRecordset(source, parameters));
    }

private:
    CallLog& log_;
    std::shared_ptr<Database> real_;
};

// Acts as its own default workspace: the private base keeps OpenDatabase off the engine's public
// interface, while callers still reach it through the Workspace reference.
class RecordingEngine : public DatabaseEngine, private Workspace {
public:
    RecordingEngine(CallLog& log, std::unique_ptr<DatabaseEngine> real) : log_(log), real_(std::move(real)) {}
    Workspace& defaultWorkspace() override { return *this; }

private:
    std::shared_ptr<Database> OpenDatabase(const QString& fullPath) override
    {
        log_.call(QStringLiteral("db.open"), QStringLiteral("db.open(%1)").arg(fullPath));
        return std::make_shared<RecordingDatabase>(log_, real_->defaultWorkspace().OpenDatabase(fullPath));
    }
    CallLog& log_;
    std::unique_ptr<DatabaseEngine> real_;
};

}  // namespace

std::unique_ptr<DatabaseEngine> recordingDatabaseEngine(CallLog& log, std::unique_ptr<DatabaseEngine> real)
{
    return std::make_unique<RecordingEngine>(log, std::move(real));
}

}  // namespace tavro::testing
