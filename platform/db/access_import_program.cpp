// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// tavro-access-import: reads an Access file (Jet 3, Jet 4, ACE) from its standard input with
// Debian's mdbtools and writes its tables, with their indexes, into a new SQLite file:
//   tavro-access-import TARGET < FILE.mdb
// The module starts it for each Access file it opens, through the process launcher, and reads
// the SQLite file it wrote. A damaged catalogue can make the reader loop for ever and padding
// makes a file large without giving it rows, so the program keeps a fixed budget of processor
// time and memory, whatever the file's size. Exit code 0 when the file was imported; 2 with the
// reason on standard output when it was not; killed by SIGXCPU or SIGALRM when its budget ran
// out.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// After the standard headers: mdbtools.h wraps the GLib headers, which bring C++ templates of
// their own, in extern "C".
#include <mdbtools.h>
#include <sqlite3.h>

#include <iconv.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The processor time an import may take, in seconds.
constexpr unsigned importSeconds = 1;

const char* declaredType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL: return "BOOLEAN";
    case MDB_BYTE: return "BYTE";
    case MDB_INT: return "SMALLINT";
    case MDB_LONGINT: return "LONG";
    case MDB_MONEY: return "CURRENCY";
    case MDB_FLOAT: return "SINGLE";
    case MDB_DOUBLE: return "DOUBLE";
    case MDB_DATETIME: return "DATETIME";
    case MDB_BINARY: return "BINARY";
    case MDB_TEXT: return "TEXT";
    case MDB_OLE: return "LONGBINARY";
    case MDB_MEMO: return "MEMO";
    case MDB_REPID: return "GUID";
    case MDB_NUMERIC: return "NUMERIC";
    default: return "TEXT";
    }
}

std::string quoted(const char* name)
{
    std::string q = "\"";
    for (const char* c = name; *c; ++c) {
        if (*c == '"')
            q += '"';
        q += *c;
    }
    return q + '"';
}

// The indexes the table declares, so that a lookup in an Access file goes by index as it does
// in a SQLite one: primary keys and other indexes, with their columns in their order and
// direction. References to other tables (foreign keys) are not indexes of this table. The copy
// is never written, so no index needs to enforce uniqueness, and an index that cannot be read
// or made only makes lookups slower: the table's rows are all there without it.
// The table's indexes are read with its columns, before its rows move the reader on.
void createIndexes(sqlite3* out, MdbTableDef* table, const char* tableName)
{
    if (!table->indices)
        return;
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        const auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        if (index->index_type == 2 || index->num_keys == 0 || index->num_keys > MDB_MAX_IDX_COLS)
            continue;
        // Access names indexes per table ("PrimaryKey" in many); SQLite per database.
        std::string create = "CREATE INDEX " + quoted((std::string(tableName) + "." + index->name).c_str()) + " ON " +
                             quoted(tableName) + " (";
        bool columnsKnown = true;
        for (unsigned k = 0; k < index->num_keys; ++k) {
            const int column = index->key_col_num[k] - 1;
            columnsKnown = columnsKnown && column >= 0 && static_cast<unsigned>(column) < table->num_cols;
            if (!columnsKnown)
                break;
            const auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, column));
            create += (k ? ", " : "") + quoted(col->name) + (index->key_col_order[k] == MDB_DESC ? " DESC" : "");
        }
        if (columnsKnown)
            sqlite3_exec(out, (create + ")").c_str(), nullptr, nullptr, nullptr);
    }
}

// Runs in the child: writes the tables into the SQLite file at target. Returns an error text,
// empty on success.
std::string importAccessFile(const char* path, const char* target)
{
    MdbHandle* mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb)
        return "not a database (mdbtools cannot open it)";
    // Jet 4 and later store texts as UTF-16, but mdbtools converts them as UCS-2 and turns every
    // character outside the Basic Multilingual Plane (emoji, rare CJK) into "??". Jet 3 texts
    // are in a code page and keep the library's converter.
    if (!IS_JET3(mdb)) {
        const iconv_t utf16 = iconv_open("UTF-8", "UTF-16LE");
        if (utf16 == reinterpret_cast<iconv_t>(-1)) {
            mdb_close(mdb);
            return "cannot convert its texts from UTF-16";
        }
        iconv_close(mdb->iconv_in);
        mdb->iconv_in = utf16;
    }
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        return "not a database (no catalogue)";
    }
    sqlite3* out = nullptr;
    if (sqlite3_open(target, &out) != SQLITE_OK)
        return "cannot write the import";
    sqlite3_exec(out, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    std::string error;
    for (unsigned i = 0; i < mdb->num_catalog && error.empty(); ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
            continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table) {
            error = std::string("cannot read table ") + entry->object_name;
            break;
        }
        mdb_read_columns(table);
        mdb_read_indices(table);
        mdb_rewind_table(table);
        const unsigned n = table->num_cols;
        std::string create = "CREATE TABLE " + quoted(entry->object_name) + " (";
        std::string insert = "INSERT INTO " + quoted(entry->object_name) + " VALUES (";
        std::vector<int> types(n);
        for (unsigned c = 0; c < n; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
            types[c] = col->col_type;
            create += (c ? ", " : "") + quoted(col->name) + " " + declaredType(col->col_type);
            insert += c ? ", ?" : "?";
        }
        create += ")";
        insert += ")";
        std::vector<std::vector<char>> buffers(n, std::vector<char>(MDB_BIND_SIZE + 1));
        std::vector<int> lengths(n);
        for (unsigned c = 0; c < n; ++c)
            mdb_bind_column(table, static_cast<int>(c) + 1, buffers[c].data(), &lengths[c]);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_exec(out, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(out, insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            error = std::string("cannot import table ") + entry->object_name + ": " + sqlite3_errmsg(out);
        } else {
            // A damaged page chain can make the reader go round in circles: a table yields no
            // more rows than its definition counts.
            const unsigned long limit = static_cast<unsigned long>(table->num_rows) + 1;
            unsigned long fetched = 0;
            while (mdb_fetch_row(table)) {
                if (++fetched > limit) {
                    error = std::string("damaged table ") + entry->object_name + ": more rows than it holds";
                    break;
                }
                for (unsigned c = 0; c < n; ++c) {
                    const int idx = static_cast<int>(c) + 1;
                    const int len = lengths[c];
                    const char* data = buffers[c].data();
                    if (len <= 0 && types[c] != MDB_BOOL) {
                        sqlite3_bind_null(stmt, idx);
                        continue;
                    }
                    switch (types[c]) {
                    case MDB_BOOL: sqlite3_bind_int(stmt, idx, (len > 0 && data[0] == '1') ? 1 : 0); break;
                    case MDB_BYTE:
                    case MDB_INT:
                    case MDB_LONGINT:
                        sqlite3_bind_int64(stmt, idx, std::strtoll(std::string(data, len).c_str(), nullptr, 10));
                        break;
                    case MDB_MONEY:
                    case MDB_FLOAT:
                    case MDB_DOUBLE:
                    case MDB_NUMERIC:
                        sqlite3_bind_double(stmt, idx, std::strtod(std::string(data, len).c_str(), nullptr));
                        break;
                    case MDB_OLE:
                    case MDB_BINARY: sqlite3_bind_blob(stmt, idx, data, len, SQLITE_TRANSIENT); break;
                    default: sqlite3_bind_text(stmt, idx, data, len, SQLITE_TRANSIENT); break;
                    }
                }
                if (sqlite3_step(stmt) != SQLITE_DONE) {
                    error = std::string("cannot import a row of ") + entry->object_name;
                    break;
                }
                sqlite3_reset(stmt);
            }
        }
        sqlite3_finalize(stmt);
        if (error.empty())
            createIndexes(out, table, entry->object_name);
        mdb_free_tabledef(table);
    }
    sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(out);
    mdb_close(mdb);
    return error;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#else
constexpr bool addressSanitizer = false;
#endif


}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs("usage: tavro-access-import TARGET < FILE.mdb\n", argc == 2 && !std::strcmp(argv[1], "--help") ? stdout : stderr);
        return argc == 2 && !std::strcmp(argv[1], "--help") ? 0 : 2;
    }
    std::signal(SIGALRM, SIG_DFL);
    std::signal(SIGXCPU, SIG_DFL);
    const rlimit processorTime{importSeconds, importSeconds + 1};
    setrlimit(RLIMIT_CPU, &processorTime);
    alarm(2 * importSeconds + 1);
    if (!addressSanitizer) {
        const rlim_t limit = rlim_t(2) << 30;
        const rlimit memory{limit, limit};
        setrlimit(RLIMIT_AS, &memory);
    }
    // The file the module checked, by the descriptor it handed over.
    const std::string error = importAccessFile("/proc/self/fd/0", argv[1]);
    if (!error.empty()) {
        std::fputs(error.c_str(), stdout);
        return 2;
    }
    return 0;
}
