// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The FindFirst criterion parser on arbitrary text. A criterion it accepts means the same in
// both of its forms: the rows that the SQL condition selects in SQLite are the rows that the
// criterion matches in memory (the file engine relies on both when it moves on from a found
// record).
#include "scratch_file.h"

#include "platform/db/criterion.h"
#include "src/shared/failure.h"

#include <sqlite3.h>

using namespace tavro;

namespace {

const QStringList columns{QStringLiteral("AlarmNo"), QStringLiteral("MachineType"), QStringLiteral("Language"),
                          QStringLiteral("function")};

const std::vector<std::vector<Value>>& rows()
{
    static const std::vector<std::vector<Value>> r{
        {Value(7), Value("M1"), Value(1033), Value("Check the oil level.")},
        {Value(12), Value("m1"), Value::null(), Value("")},
        {Value::null(), Value("12"), Value(1031), Value::null()},
        {Value(-3), Value("abc"), Value(0), Value("O'Neil")},
        {Value(2.5), Value("7"), Value(-1), Value("Zoë")},
    };
    return r;
}

sqlite3* table()
{
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d,
                     "CREATE TABLE t (AlarmNo INTEGER, MachineType TEXT, Language INTEGER, function TEXT);"
                     "INSERT INTO t VALUES (7, 'M1', 1033, 'Check the oil level.'), (12, 'm1', NULL, ''),"
                     "(NULL, '12', 1031, NULL), (-3, 'abc', 0, 'O''Neil'), (2.5, '7', -1, 'Zoë');",
                     nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

void bind(sqlite3_stmt* s, int i, const Value& v)
{
    if (v.isInteger())
        sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(v.toDouble()));
    else if (v.isDouble())
        sqlite3_bind_double(s, i, v.toDouble());
    else {
        const QByteArray t = v.toText().toUtf8();
        sqlite3_bind_text(s, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::utf8(data, size);
    std::optional<db::Criterion> criterion;
    try {
        criterion = db::Criterion::parse(text, columns);
    } catch (const Failure&) {
        return 0;  // refused, with a failure that quotes it
    }
    std::vector<Value> parameters;
    const QByteArray sql = (QStringLiteral("SELECT rowid FROM t WHERE ") + criterion->toSql(parameters) +
                            QStringLiteral(" ORDER BY rowid"))
                               .toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(table(), sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        __builtin_trap();  // an accepted criterion that SQLite cannot run
    for (size_t i = 0; i < parameters.size(); ++i)
        bind(statement, static_cast<int>(i) + 1, parameters[i]);
    std::vector<bool> selected(rows().size(), false);
    while (sqlite3_step(statement) == SQLITE_ROW)
        selected[static_cast<size_t>(sqlite3_column_int64(statement, 0) - 1)] = true;
    sqlite3_finalize(statement);
    for (size_t r = 0; r < rows().size(); ++r)
        if (criterion->matches(rows()[r]) != selected[r]) {
            fprintf(stderr, "criterion %s: row %zu matches %d in memory, %d in SQL (%s)\n", text.toUtf8().constData(),
                    r + 1, int(criterion->matches(rows()[r])), int(selected[r]), sql.constData());
            __builtin_trap();
        }
    return 0;
}
