#include "platform/db/access_import.h"

#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mdbtools.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavro::db {

namespace {

const QString source = QStringLiteral("Tavro.Database");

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
std::string importInChild(const char* path, const char* target)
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

SqliteHandle importAccessFile(const QString& path)
{
    OutsideFile file(path, FileKind::Database);
    if (!file.isOpen())
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (%2)").arg(path, file.why()), source, lcDb);
    return importAccessFile(file);
}

SqliteHandle importAccessFile(OutsideFile& opened)
{
    const QString path = opened.path();
    // An Access file is a whole number of pages: 2048 bytes for Jet 3, 4096 for later formats.
    // A truncated file would send the reader over pages that are not there.
    const QByteArray header = opened.readAt(0, 0x15);
    const qint64 pageSize = header.size() > 0x14 && header[0x14] == 0 ? 2048 : 4096;
    if (opened.size() < 2 * pageSize || opened.size() % pageSize != 0)
        throw Failure(UnrecognizedDatabaseFormat,
                      QStringLiteral("not a database: %1 (truncated: %2 bytes is not a whole number of %3-byte pages)")
                          .arg(path)
                          .arg(opened.size())
                          .arg(pageSize),
                      source, lcDb);
    QTemporaryDir work;
    if (!work.isValid())
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (no room for the import)").arg(path), source,
                      lcDb);
    const QByteArray target = QFile::encodeName(work.filePath(QStringLiteral("import.sqlite")));
    // The child inherits the open file and reads it through its descriptor: the file checked
    // here, even if another has taken its name since.
    const QString descriptorPath = QStringLiteral("/proc/self/fd/%1").arg(opened.descriptor());
    const QByteArray file = QFile::encodeName(QFileInfo::exists(descriptorPath) ? descriptorPath : opened.realPath());
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (cannot start the import)").arg(path), source,
                      lcDb);
    // A healthy import takes milliseconds per megabyte of rows; a damaged catalogue can make
    // the reader loop for ever, and padding makes a file large without giving it rows. So the
    // child gets a fixed budget of processor time, whatever the file's size, and the parent
    // waits a little longer than that before it ends the child itself.
    constexpr unsigned importSeconds = 1;
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (cannot start the import)").arg(path), source,
                      lcDb);
    }
    if (child == 0) {
        close(pipeFds[0]);
        // The host may handle SIGALRM or SIGXCPU itself (a test runner, a fuzzer); here they
        // must end us.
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
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, STDERR_FILENO);  // mdbtools talks on damaged files
        const std::string error = importInChild(file.constData(), target.constData());
        if (!error.empty() && write(pipeFds[1], error.data(), error.size()) < 0)
            _exit(3);
        _exit(error.empty() ? 0 : 2);
    }
    close(pipeFds[1]);
    // The child's message, read until it ends or the budget is spent; the parent keeps the
    // budget itself too, so that a child that cannot be stopped by its alarm is killed.
    std::string message;
    char chunk[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * importSeconds + 2);
    bool overdue = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            overdue = true;
            break;
        }
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            overdue = polled == 0;
            break;
        }
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        message.append(chunk, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    if (overdue)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool budgetSpent =
        overdue || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGALRM));
    if (budgetSpent)
        throw Failure(UnrecognizedDatabaseFormat,
                      QStringLiteral("not a database: %1 (the Access reader did not finish within %2 s)")
                          .arg(path)
                          .arg(importSeconds),
                      source, lcDb);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const QString why = WIFSIGNALED(status)
                                ? QStringLiteral("the Access reader failed on it (signal %1)").arg(WTERMSIG(status))
                            : message.empty() ? QStringLiteral("the Access reader failed on it")
                                              : QString::fromStdString(message);
        throw Failure(UnrecognizedDatabaseFormat, QStringLiteral("not a database: %1 (%2)").arg(path, why), source,
                      lcDb);
    }
    sqlite3* importedHandle = nullptr;
    sqlite3* memoryHandle = nullptr;
    const int openedImport = sqlite3_open_v2(target.constData(), &importedHandle, SQLITE_OPEN_READONLY, nullptr);
    const SqliteHandle imported(importedHandle);
    const int openedMemory = sqlite3_open(":memory:", &memoryHandle);
    SqliteHandle memory(memoryHandle);
    if (openedImport != SQLITE_OK || openedMemory != SQLITE_OK)
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (the import cannot be read)").arg(path),
                      source, lcDb);
    sqlite3_backup* backup = sqlite3_backup_init(memory.get(), "main", imported.get(), "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (the import cannot be read)").arg(path),
                      source, lcDb);
    return memory;
}

}  // namespace tavro::db
