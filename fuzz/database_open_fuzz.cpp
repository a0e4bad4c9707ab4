// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Database open on mutated fixtures (SQLite files of the example installation and an Access
// file): the file is opened as the engine opens it, or refused with a failure; every table and
// query the controls use is read through to its end with every field and a FindFirst.
#include "scratch_file.h"

#include "platform/db/access_import.h"
#include "platform/db/file_database_engine.h"
#include "platform/db/sqlite_database.h"
#include "src/shared/failure.h"

using namespace tavro;

namespace {

// The Access imports are not cached here (a fuzzing run would keep every version it made).
std::shared_ptr<Database> open(const QString& path)
{
    if (db::FileDatabaseEngine::detect(path) == db::FileDatabaseEngine::Format::Access)
        return std::make_shared<db::SqliteDatabase>(std::make_shared<db::Connection>(db::importAccessFile(path), path));
    db::FileDatabaseEngine engine;
    return engine.defaultWorkspace().OpenDatabase(path);
}

const char* const join =
    "SELECT AlarmText.*, AlarmDefinition.* FROM AlarmDefinition INNER JOIN AlarmText ON AlarmDefinition.AlarmID = "
    "AlarmText.Alarm_ID WHERE AlarmDefinition.MachineType = ? AND AlarmText.Language = ?";
const char* const sources[] = {"LookupLanguages",
                               "SELECT LookupLanguages.* FROM LookupLanguages",
                               "AlarmDefinition",
                               "WarningDefinition",
                               join,
                               "SELECT TextKey, Language, Text FROM Texts",
                               "Customers",
                               "Table1"};

const char* const fields[] = {"Language", "Name",   "AlarmNo",    "WarningNo", "MachineType", "function",
                              "CPU",      "Sensor", "Device",     "Result",    "Rejects",     "Cam",
                              "TextKey",  "Text",   "CustomerID", "ID"};

template <class F>
void step(F&& f)
{
    try {
        f();
    } catch (const Failure&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::scratchFile(QStringLiteral("HelpText.mdb"), data, size);
    std::shared_ptr<Database> database;
    step([&] { database = open(path); });
    if (!database)
        return 0;
    for (const char* source : sources) {
        std::shared_ptr<Recordset> rs;
        const QString s = QLatin1String(source);
        step([&] {
            rs = database->OpenRecordset(s, s.contains(u'?') ? std::vector<Value>{Value("M1"), Value(1033)}
                                                             : std::vector<Value>{});
        });
        if (!rs)
            continue;
        step([&] { rs->FindFirst(QStringLiteral("[AlarmNo]=7 OR [Language]=1033 OR [TextKey]='Alarms.M1.7'")); });
        for (int row = 0; row < 200; ++row) {
            bool end = true;
            step([&] { end = rs->Eof(); });
            if (end)
                break;
            for (const char* field : fields)
                step([&] {
                    rs->fieldType(QLatin1String(field));
                    rs->fieldValue(QLatin1String(field)).describe();
                });
            step([&] { rs->MoveNext(); });
        }
        step([&] { rs->NoMatch(); });
    }
    return 0;
}
