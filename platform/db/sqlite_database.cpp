// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/db/sqlite_database.h"

#include "platform/db/criterion.h"
#include "platform/sqlite/statement.h"
#include "src/shared/failure.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

namespace tavro::db {

namespace {

// Serves record sets from an SQLite connection: OpenRecordset turns a table name or a query into a
// SqliteRecordset, which prepares and binds its statement at once but reads its first row when a
// caller first needs one. Statements are borrowed from the Connection's idle pool and return to it
// when their handle is dropped. Every row passes through step, which charges the work to the
// statement's own budget through the connection's progress handler. SQLite's errors are rethrown
// as Failures that carry the origin and, where one is running, the query.
const QString source = QStringLiteral("Tavro.Database");

// A statement goes back to its connection for reuse, or is finalized where it has none.
struct StatementDeleter {
    // Not owned: a handle must be dropped while its connection still lives. SqliteRecordset
    // ensures this by holding the connection in a shared_ptr.
    Connection* connection = nullptr;
    void operator()(sqlite3_stmt* s) const
    {
        if (connection)
            connection->keep(s);
        else
            sqlite3_finalize(s);
    }
};
using Handle = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// A prepared statement and the work its budget has left.
struct Statement {
    Handle handle;
    // Carried from one step to the next, so the budget covers the whole walk of a record set and
    // not each row anew.
    std::int64_t workLeft;
    sqlite3_stmt* get() const { return handle.get(); }
    explicit operator bool() const { return bool(handle); }
};

Statement prepare(Connection& c, const QString& sql, const QString& what)
{
    const QByteArray utf8 = sql.toUtf8();
    // A pooled statement was reset and stripped of its bindings when it was put back, and it
    // starts here with a full budget, just like a newly prepared one.
    if (sqlite3_stmt* kept = c.reuse(utf8))
        return Statement{Handle(kept, StatementDeleter{&c}), c.statementBudget()};
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(c.handle(), utf8.constData(), static_cast<int>(utf8.size()), &raw, nullptr);
    // Wrapped before rc is checked, so that every throw below releases it. After a failed prepare
    // SQLite leaves raw null, and a null handle does not run its deleter.
    Statement s{Handle(raw, StatementDeleter{&c}), c.statementBudget()};
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(c.handle()));
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
            throw Failure(UnrecognizedDatabaseFormat,
                          QStringLiteral("not a database: %1 (%2)").arg(c.origin(), message), source, lcDb);
        // SQLite reports a missing table with its general error code, so the wording of the
        // message is what tells it from a syntax error.
        if (message.startsWith(QLatin1String("no such table")))
            throw Failure(NoSuchTableOrQuery, QStringLiteral("no such table or query %1 in %2").arg(what, c.origin()),
                          source, lcDb);
        throw Failure(QueryFailed, QStringLiteral("cannot run the query %1 on %2: %3").arg(what, c.origin(), message),
                      source, lcDb);
    }
    // SQLite accepts text that holds nothing but blanks or comments: it returns SQLITE_OK with no
    // statement, which would otherwise reach the bind and step calls as null.
    if (!s)
        throw Failure(QueryFailed, QStringLiteral("empty query %1 on %2").arg(what, c.origin()), source, lcDb);
    return s;
}

// Binds one value at a 1-based index. Null and empty values both become SQL NULL, and True becomes
// -1, the number Access uses for it; whatever is not a Boolean or a number is bound as UTF-8 text.
void bind(sqlite3_stmt* s, int index, const Value& v)
{
    int rc = SQLITE_OK;
    if (v.isNull() || v.isEmpty())
        rc = sqlite3_bind_null(s, index);
    else if (v.isBoolean())
        rc = sqlite3_bind_int(s, index, v.toBool() ? -1 : 0);
    else if (v.isInteger())
        rc = sqlite3_bind_int64(s, index, static_cast<sqlite3_int64>(v.toDouble()));
    else if (v.isDouble())
        rc = sqlite3_bind_double(s, index, v.toDouble());
    else {
        const QByteArray utf8 = v.toText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must, because utf8 is gone at the
        // end of this block, before the statement is stepped.
        rc = sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw Failure(
            TooFewParameters,
            QStringLiteral("cannot bind parameter %1 (%2)").arg(index).arg(QString::fromUtf8(sqlite3_errstr(rc))),
            source, lcDb);
}

void bindAll(const Connection& c, sqlite3_stmt* s, const std::vector<Value>& parameters, const QString& what)
{
    // SQLite would read an unbound parameter as NULL and quietly return other rows, so a count
    // that differs either way is refused before anything is bound.
    const int expected = sqlite3_bind_parameter_count(s);
    if (expected != static_cast<int>(parameters.size()))
        throw Failure(TooFewParameters,
                      QStringLiteral("the query %1 on %2 expects %3 parameters, %4 given")
                          .arg(what, c.origin())
                          .arg(expected)
                          .arg(parameters.size()),
                      source, lcDb);
    for (size_t i = 0; i < parameters.size(); ++i) {
        try {
            bind(s, static_cast<int>(i) + 1, parameters[i]);
        } catch (const Failure& f) {
            throw Failure(f.number(), QStringLiteral("%1 of the query %2 on %3").arg(f.description(), what, c.origin()),
                          source, lcDb);
        }
    }
}

// Tells a table name from SQL text. "Orders" and "[Order Details]" are names; "SELECT x" has the
// form of a name too, being words and spaces, so a leading word "select" rules it out. "Selection"
// stays a name because the word must end there.
bool isPlainName(const QString& s)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*(\\[[^\\]]+\\]|[\\w ]+)\\s*$"));
    static const QRegularExpression select(QStringLiteral("^select\\b"), QRegularExpression::CaseInsensitiveOption);
    return plain.match(s).hasMatch() && !s.trimmed().contains(select);
}

// Holds a copy of the current row in row_, apart from the statement it came from. After a
// successful FindFirst that row comes from another statement, and found_ records that statement_
// no longer stands on it until MoveNext brings the two together again.
class SqliteRecordset : public Recordset {
public:
    SqliteRecordset(std::shared_ptr<Connection> connection, QString sql, std::vector<Value> parameters, QString what)
        : connection_(std::move(connection)), sql_(std::move(sql)), parameters_(std::move(parameters)),
          what_(std::move(what))
    {
        statement_ = prepare(*connection_, sql_, what_);
        const int n = sqlite3_column_count(statement_.get());
        for (int i = 0; i < n; ++i) {
            columns_ << QString::fromUtf8(sqlite3_column_name(statement_.get(), i));
            // Null for a column that is an expression, such as a sum or a count; it is kept as an
            // empty string so that declared_ stays in step with columns_.
            const char* decl = sqlite3_column_decltype(statement_.get(), i);
            declared_ << (decl ? QString::fromUtf8(decl) : QString());
        }
        bindAll(*connection_, statement_.get(), parameters_, what_);
    }

    bool Eof() override
    {
        position();
        return !hasRow_;
    }

    void MoveNext() override
    {
        position();
        // Stops a move past the end. Stepping a finished statement again would make SQLite restart
        // it, and the set would begin anew at its first record.
        requireRow();
        if (found_) {
            // The record FindFirst moved to came from a search of its own: walk the full set
            // to that record so that the next one follows it in the set's order.
            found_ = false;
            // The walk has to begin at the first record, while statement_ may have been read past
            // the one found. In a set of 10, 20, 30, 40 where FindFirst found 30, the loop reads
            // 10, 20 and 30, and the step after it gives 40.
            Statement fresh = prepare(*connection_, sql_, what_);
            bindAll(*connection_, fresh.get(), parameters_, what_);
            statement_ = std::move(fresh);
            step(statement_);
            while (hasRow_ && !lastCriterion_->matches(row_))
                step(statement_);
        }
        step(statement_);
    }

    Value fieldValue(const QString& name) override
    {
        position();
        // Looked up before the row is required, so an unknown field is reported as such even on an
        // empty set.
        const int i = column(name);
        requireRow();
        return row_[static_cast<size_t>(i)];
    }

    int fieldType(const QString& name) override
    {
        const int i = column(name);
        // A declared type answers without reading a record. An undeclared column is judged by its
        // value in the current row, so null, text or no row at all gives dbText.
        if (!declared_[i].isEmpty())
            return fieldTypeForDeclaredType(declared_[i]);
        position();
        if (hasRow_) {
            const Value& v = row_[static_cast<size_t>(i)];
            if (v.isInteger())
                return dbLong;
            if (v.isDouble())
                return dbDouble;
        }
        return dbText;
    }

    void FindFirst(const QString& criterion) override
    {
        Criterion parsed = parsedCriterion(criterion);
        // The set's own values come first because sql_ stands ahead of the criterion in the text.
        // With one parameter in sql_ and the criterion "ID = 5", the search needs two values: the
        // set's, then 5. The copy leaves parameters_ as MoveNext needs it for rerunning sql_.
        std::vector<Value> parameters = parameters_;
        const QString sql = QStringLiteral("SELECT * FROM (%1) WHERE %2 LIMIT 1").arg(sql_, parsed.toSql(parameters));
        Statement search =
            prepare(*connection_, sql, QStringLiteral("%1 with the criterion \"%2\"").arg(what_, criterion));
        bindAll(*connection_, search.get(), parameters, what_);
        // step overwrites row_ and hasRow_ even for the search statement, so both are set aside in
        // case nothing matches.
        std::vector<Value> saved = row_;
        const bool hadRow = hasRow_;
        step(search);
        noMatch_ = !hasRow_;
        if (noMatch_) {
            // No record meets the criterion: the position stays where it was (on the first
            // record, still unread, when the set was not read before).
            row_ = std::move(saved);
            hasRow_ = hadRow;
            return;
        }
        // Kept for MoveNext, which uses it to recognise the record in the full set. Marking the
        // set as positioned stops position() from replacing the found row with the first one.
        lastCriterion_ = std::make_shared<Criterion>(std::move(parsed));
        found_ = true;
        positioned_ = true;
    }

    bool NoMatch() override { return noMatch_; }

private:
    // The set is read up to its first record when something first needs a record, so that a
    // search right after opening runs only its own statement.
    void position()
    {
        if (positioned_)
            return;
        positioned_ = true;
        step(statement_);
    }

    void step(Statement& statement)
    {
        sqlite3_stmt* s = statement.get();
        // The connection has one progress handler for all its statements, so the balance of the
        // statement being stepped is lent to it for this call and taken back afterwards.
        connection_->startStep(statement.workLeft);
        int rc = sqlite3_step(s);
        statement.workLeft = connection_->endStep();
        // A negative balance means that the handler asked SQLite to stop, and it counts as an
        // interruption whatever code sqlite3_step returned.
        if (statement.workLeft < 0)
            rc = SQLITE_INTERRUPT;
        if (rc == SQLITE_INTERRUPT)
            throw Failure(OdbcCallFailed,
                          QStringLiteral("cannot read %1 from %2: the query needs more work than its budget allows")
                              .arg(what_, connection_->origin()),
                          source, lcDb);
        if (rc == SQLITE_DONE) {
            hasRow_ = false;
            row_.clear();
            return;
        }
        if (rc != SQLITE_ROW)
            throw Failure(
                rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB ? UnrecognizedDatabaseFormat : OdbcCallFailed,
                QStringLiteral("cannot read %1 from %2: %3")
                    .arg(what_, connection_->origin(), QString::fromUtf8(sqlite3_errmsg(connection_->handle()))),
                source, lcDb);
        hasRow_ = true;
        row_.clear();
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_NULL: row_.push_back(Value::null()); break;
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(s, i);
                // SQLite has no Boolean storage, so the declared type decides, and any number but
                // 0 is True, be it 1 or -1. A search row fits the same declarations, since its
                // SELECT * keeps the order of the columns.
                if (i < declared_.size() && fieldTypeForDeclaredType(declared_[i]) == dbBoolean)
                    row_.push_back(Value(v != 0));
                else
                    row_.push_back(Value(static_cast<long long>(v)));
                break;
            }
            case SQLITE_FLOAT: row_.push_back(Value(sqlite3_column_double(s, i))); break;
            default: {
                // The text is fetched before its length because the fetch may convert the value,
                // and sqlite3_column_bytes then counts the converted bytes.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                row_.push_back(Value(QString::fromUtf8(text, sqlite3_column_bytes(s, i))));
            }
            }
        }
    }

    Criterion parsedCriterion(const QString& criterion) const
    {
        try {
            return Criterion::parse(criterion, columns_);
        } catch (const Failure& f) {
            throw Failure(f.number(),
                          QStringLiteral("%1 on %2 of %3").arg(f.description(), what_, connection_->origin()),
                          f.source(), lcDb);
        }
    }

    int column(const QString& name) const
    {
        // Names match without regard to case, and where a join yields two columns of one name, the
        // first is taken.
        for (int i = 0; i < columns_.size(); ++i)
            if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw Failure(ItemNotFound,
                      QStringLiteral("Item not found in this collection: field '%1' of %2 in %3")
                          .arg(name, what_, connection_->origin()),
                      source, lcDb);
    }

    void requireRow() const
    {
        if (!hasRow_)
            throw Failure(NoCurrentRecord,
                          QStringLiteral("No current record in %1 of %2").arg(what_, connection_->origin()), source,
                          lcDb);
    }

    // Declared ahead of statement_, so it is destroyed after it: the statement's deleter hands it
    // back to a connection that still exists.
    std::shared_ptr<Connection> connection_;
    QString sql_;
    std::vector<Value> parameters_;
    QString what_;
    Statement statement_;
    QStringList columns_, declared_;
    std::vector<Value> row_;
    bool positioned_ = false;
    bool hasRow_ = false;
    bool noMatch_ = false;
    bool found_ = false;
    std::shared_ptr<Criterion> lastCriterion_;
};

}  // namespace

// The v2 form accepts null, and puts off the closing while statements are still open instead of
// refusing it.
void SqliteCloser::operator()(sqlite3* handle) const noexcept { sqlite3_close_v2(handle); }

namespace {

// One PRAGMA's number, 0 when the file cannot give it.
std::int64_t pragmaNumber(sqlite3* handle, const char* pragma, const QString& origin)
{
    try {
        sqlite::Statement statement(handle, pragma, origin);
        return statement.step() ? statement.number(0) : 0;
    } catch (const Failure&) {
        return 0;
    }
}

// The file's page count. Counting the pages reads the file's header and schema, as the first
// statement on a connection does: a file that SQLite cannot read as a database (a damaged
// header, page or schema) fails here, with SQLite's reason.
std::int64_t pageCount(sqlite3* handle, const QString& origin)
{
    try {
        sqlite::Statement statement(handle, "PRAGMA page_count", origin);
        if (statement.step())
            return statement.number(0);
    } catch (const Failure&) {
        // Told below, as what it means here.
    }
    throw Failure(UnrecognizedDatabaseFormat,
                  QStringLiteral("not a database: %1 (%2)").arg(origin, QString::fromUtf8(sqlite3_errmsg(handle))),
                  source, lcDb);
}

// What the database holds, in megabytes: its pages in use, not its size on disk, so that a
// file padded with zeros or with free pages gets no more work than its data needs. A megabyte
// holds some ten thousand rows, read in a few million instructions; a hostile query (a view
// that expands to billions of rows) is small on disk. However much a file claims to hold, one
// statement's work stays within a fixed cap: some 0.2 s of this library on a panel's
// processor, so that a topic's few statements end within a second.
std::int64_t budgetFor(sqlite3* handle, const QString& origin)
{
    constexpr std::int64_t base = 20'000, perMegabyte = 100'000, largest = 300'000;
    if (!handle)
        return base;
    const std::int64_t pages = pageCount(handle, origin) - pragmaNumber(handle, "PRAGMA freelist_count", origin);
    // The product is taken before the shift: 512 pages of 4096 bytes are 2 megabytes, a budget of
    // 220'000, and from 3 megabytes on the cap of 300'000 holds. Less than a whole megabyte, or a
    // page size that cannot be read, leaves the base.
    const std::int64_t megabytes = std::max<std::int64_t>(0, pages) * pragmaNumber(handle, "PRAGMA page_size", origin) >> 20;
    return std::min(largest, base + perMegabyte * megabytes);
}

}  // namespace

Connection::Connection(SqliteHandle handle, QString origin)
    : handle_(std::move(handle)), origin_(std::move(origin)), budget_(budgetFor(handle_.get(), origin_))
{
    if (!handle_)
        return;
    // Called every thousand virtual-machine instructions.
    sqlite3_progress_handler(handle_.get(), 1000, &Connection::budgetUsedUp, this);
}

Connection::~Connection()
{
    // The idle statements are finalized here, before the members are destroyed and the handle is
    // closed.
    for (auto& [sql, statements] : idle_)
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
}

sqlite3_stmt* Connection::reuse(const QByteArray& sql)
{
    const auto it = idle_.find(sql.toStdString());
    if (it == idle_.end() || it->second.empty())
        return nullptr;
    // Taken out of the pool, not shared: two record sets open on the same SQL each need a
    // statement with its own position and bindings.
    sqlite3_stmt* s = it->second.back();
    it->second.pop_back();
    return s;
}

void Connection::keep(sqlite3_stmt* statement) noexcept
{
    if (!statement)
        return;
    // A few of each SQL text: a record set and a search of it, and one more in between.
    constexpr size_t kept = 4;
    try {
        // The reset ends the statement's read but leaves its bindings, so these are cleared
        // separately and the next user cannot inherit old values.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // Growing the map or the list can run out of memory, and this runs from a deleter, which
        // must not throw. In that case, as when the list is full, the statement is finalized
        // below.
        auto& statements = idle_[sqlite3_sql(statement)];
        if (statements.size() < kept) {
            statements.push_back(statement);
            return;
        }
    } catch (...) {
    }
    sqlite3_finalize(statement);
}

int Connection::budgetUsedUp(void* connection)
{
    auto* c = static_cast<Connection*>(connection);
    // Nonzero tells SQLite to interrupt the statement. With 2 left, two calls bring the balance to
    // 1 and 0, and the third makes it -1 and stops the work.
    return --c->workLeft_ < 0 ? 1 : 0;
}

std::shared_ptr<Recordset> SqliteDatabase::OpenRecordset(const QString& sourceText,
                                                         const std::vector<Value>& parameters)
{
    if (isPlainName(sourceText)) {
        QString table = sourceText.trimmed();
        // The brackets are dropped and the name is quoted the SQL way, with inner quotes doubled,
        // so that it stays one identifier: [a"b] becomes "a""b".
        if (table.startsWith(u'['))
            table = table.mid(1, table.size() - 2);
        QString quoted = table;
        quoted.replace(u'"', QLatin1String("\"\""));
        return std::make_shared<SqliteRecordset>(connection_, QStringLiteral("SELECT * FROM \"%1\"").arg(quoted),
                                                 parameters, QStringLiteral("table %1").arg(table));
    }
    return std::make_shared<SqliteRecordset>(connection_, sourceText, parameters,
                                             QStringLiteral("query \"%1\"").arg(sourceText));
}

int fieldTypeForDeclaredType(const QString& declaredType)
{
    // The length and the case do not count: "varchar (50)" is looked up as VARCHAR.
    const QString t = declaredType.section(u'(', 0, 0).trimmed().toUpper();
    static const std::pair<const char*, int> types[] = {
        {"BOOLEAN", dbBoolean},
        {"BOOL", dbBoolean},
        {"BIT", dbBoolean},
        {"YESNO", dbBoolean},
        {"BYTE", dbByte},
        {"TINYINT", dbByte},
        {"SMALLINT", dbInteger},
        {"SHORT", dbInteger},
        {"INTEGER2", dbInteger},
        {"INTEGER", dbLong},
        {"INT", dbLong},
        {"LONG", dbLong},
        {"BIGINT", dbLong},
        {"COUNTER", dbLong},
        {"CURRENCY", dbCurrency},
        {"MONEY", dbCurrency},
        {"SINGLE", dbSingle},
        {"REAL", dbSingle},
        {"FLOAT4", dbSingle},
        {"DOUBLE", dbDouble},
        {"FLOAT", dbDouble},
        {"NUMBER", dbDouble},
        {"DATE", dbDate},
        {"DATETIME", dbDate},
        {"TIME", dbDate},
        {"TIMESTAMP", dbDate},
        {"BINARY", dbBinary},
        {"VARBINARY", dbBinary},
        {"TEXT", dbText},
        {"VARCHAR", dbText},
        {"CHAR", dbText},
        {"NVARCHAR", dbText},
        {"STRING", dbText},
        {"BLOB", dbLongBinary},
        {"LONGBINARY", dbLongBinary},
        {"OLE", dbLongBinary},
        {"MEMO", dbMemo},
        {"LONGTEXT", dbMemo},
        {"CLOB", dbMemo},
        {"NTEXT", dbMemo},
        {"GUID", dbGUID},
        {"NUMERIC", dbDecimal},
        {"DECIMAL", dbDecimal},
    };
    // The whole name must match, so a type of several words that is not listed, such as UNSIGNED
    // INT, falls through to dbText.
    for (const auto& [name, code] : types)
        if (t == QLatin1String(name))
            return code;
    return dbText;
}

}  // namespace tavro::db
