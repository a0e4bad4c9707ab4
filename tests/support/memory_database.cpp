// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/memory_database.h"

#include "platform/db/criterion.h"
#include "src/shared/failure.h"

#include <QDir>
#include <QRegularExpression>

namespace tavro::testing {

namespace {

// Answers database calls from tables held in memory, with a small parser for bare table names and
// simple SELECT queries. OpenDatabase turns a path into a key and returns a database that keeps
// that key and shares the map of files. OpenRecordset then looks the file up, lets a Query compute
// the whole result at once, and gives the copied rows to a record set, which afterwards only moves
// a position over them. Failures carry this constant as their source and are raised where the
// problem is met: at opening, at running the query, or at reading a field.
const QString source = QStringLiteral("Tavro.Database");

// Equality as the file engine's SQL has it: null never matches; a text column compares a
// number as text.
bool same(const Value& a, const Value& b)
{
    // A null or empty value equals nothing, not even another null, so a condition bound to a null
    // parameter selects no rows and a join drops rows whose key is null.
    if (a.isNull() || a.isEmpty() || b.isNull() || b.isEmpty())
        return false;
    // Numbers compare by value whatever their numeric types; only when at least one side is not a
    // number does the text decide.
    if (a.isNumber() && b.isNumber())
        return a.toDouble() == b.toDouble();
    // This comparison respects letter case, unlike the lookups of table and column names: "Pump"
    // and "pump" are different values.
    return a.toText() == b.toText();
}

// The rows and typed columns a record set walks through.
struct ResultSet {
    std::vector<MemoryTable::Column> columns;
    std::vector<std::vector<Value>> rows;
};

// Runs one query text against one file. The members names_ and tables_ are filled while a SELECT
// is being read, and column and value depend on them, so the FROM clause has to be handled before
// any column is resolved.
class Query {
public:
    Query(MemoryDatabaseFile& file, const QString& origin) : file_(file), origin_(origin) {}

    ResultSet run(const QString& text, const std::vector<Value>& parameters)
    {
        // Matches a single word, with or without square brackets, which stands for a whole table.
        static const QRegularExpression plain(QStringLiteral("^\\s*\\[?(\\w+)\\]?\\s*$"));
        // compare returns nonzero when the words differ, so the lone word "select" is not taken
        // for a table name; it falls through and fails as a query that cannot be run.
        if (const auto m = plain.match(text);
            m.hasMatch() && m.captured(1).compare(QLatin1String("select"), Qt::CaseInsensitive)) {
            requireParameters(text, 0, parameters);
            const MemoryTable& t = table(m.captured(1));
            // Columns and rows are copied, so a record set already open does not see later changes
            // to the table.
            return {t.columns, t.rows};
        }
        // Group 1 is the select list, 2 the first table, 3 the joined table, 4 to 7 the two sides
        // of the ON clause and 8 the WHERE text. The lazy groups leave a closing semicolon and
        // trailing spaces outside the captures, and the dot also matches line breaks, so a query
        // may span several lines.
        static const QRegularExpression select(
            QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+(\\w+)"
                           "(?:\\s+INNER\\s+JOIN\\s+(\\w+)\\s+ON\\s+(\\w+)\\.(\\w+)\\s*=\\s*(\\w+)\\.(\\w+))?"
                           "(?:\\s+WHERE\\s+(.+?))?\\s*;?\\s*$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const auto m = select.match(text);
        if (!m.hasMatch())
            cannotRun(text, QStringLiteral("not a query this engine answers"));

        // The tables in the FROM clause, and every row of their join.
        names_ = {m.captured(2).toLower()};
        // Position t in tables_ belongs to position t in names_ and to position t in every joined
        // row; the three must grow together.
        tables_ = {&table(m.captured(2))};
        // A joined row is a list of pointers to table rows, one per table. No values are copied
        // until the output is built, so the tables must not change while the query runs.
        std::vector<std::vector<const std::vector<Value>*>> joined;
        for (const auto& row : tables_[0]->rows)
            joined.push_back({&row});
        if (!m.captured(3).isEmpty()) {
            names_.push_back(m.captured(3).toLower());
            tables_.push_back(&table(m.captured(3)));
            // Both sides are looked up among all tables of the query, so "a.x = b.y" and "b.y =
            // a.x" give the same join.
            const auto left = column(m.captured(4), m.captured(5), text);
            const auto right = column(m.captured(6), m.captured(7), text);
            std::vector<std::vector<const std::vector<Value>*>> pairs;
            // Each outer row is tried against each inner row, so the result keeps the order of the
            // first table, and within it the order of the second.
            for (const auto& outer : joined)
                for (const auto& row : tables_[1]->rows) {
                    std::vector<const std::vector<Value>*> candidate{outer[0], &row};
                    if (same(value(candidate, left), value(candidate, right)))
                        pairs.push_back(candidate);
                }
            joined = std::move(pairs);
        }

        // The conditions: each a column equal to the next parameter.
        std::vector<std::pair<size_t, size_t>> conditions;
        if (!m.captured(8).isEmpty()) {
            static const QRegularExpression andWord(QStringLiteral("\\s+AND\\s+"),
                                                    QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression equalsParameter(
                QStringLiteral("^\\s*(?:(\\w+)\\.)?(\\w+)\\s*=\\s*\\?\\s*$"));
            // The order of the conditions matters: the first one takes parameter 0, the second
            // parameter 1, and so on.
            for (const QString& condition : m.captured(8).split(andWord)) {
                const auto c = equalsParameter.match(condition);
                if (!c.hasMatch())
                    cannotRun(text, QStringLiteral("unsupported condition %1").arg(condition));
                conditions.push_back(column(c.captured(1), c.captured(2), text));
            }
        }
        // Checked before any row is filtered, because the filter below reads parameters by the
        // index of the condition and would otherwise run past their end.
        requireParameters(text, conditions.size(), parameters);

        // The selected columns, each as it stands or as the first characters of a text
        // (substr(column, 1, n) AS name) or its length (length(column) AS name).
        struct Selected {
            // Table index first, then column index within that table.
            std::pair<size_t, size_t> at;
            enum class Shown { AsItIs, Prefix, Length } shown = Shown::AsItIs;
            // Used only for Prefix: the number of characters to keep.
            qsizetype count = 0;
            MemoryTable::Column column;
        };
        // The part ", 1, n" is optional here because length has none; the check after the match
        // decides which function needs it.
        static const QRegularExpression function(
            QStringLiteral("^(substr|length)\\(\\s*(\\w+)\\s*(?:,\\s*1\\s*,\\s*(\\d+)\\s*)?\\)\\s+AS\\s+(\\w+)$"),
            QRegularExpression::CaseInsensitiveOption);
        std::vector<Selected> selected;
        // For "a, substr(b, 1, 20) AS c" this yields two items, "a" and the whole substr call,
        // since the inner commas do not split.
        for (const QString& item : splitSelected(m.captured(1))) {
            const QString i = item.trimmed();
            if (i == QLatin1String("*") || i.endsWith(QLatin1String(".*"))) {
                const QString owner = i == QLatin1String("*") ? QString() : i.chopped(2);
                bool any = false;
                // A bare star takes the columns of each table in FROM order; "b.*" takes only
                // those of b.
                for (size_t t = 0; t < tables_.size(); ++t)
                    if (owner.isEmpty() || names_[t] == owner.toLower()) {
                        any = true;
                        for (size_t c = 0; c < tables_[t]->columns.size(); ++c)
                            selected.push_back(Selected{{t, c}, Selected::Shown::AsItIs, 0, tables_[t]->columns[c]});
                    }
                // Reached only for a qualified star whose owner is not in the FROM clause.
                if (!any)
                    cannotRun(text, QStringLiteral("no table %1 in the query").arg(owner));
            } else if (const auto f = function.match(i); f.hasMatch()) {
                const bool prefix = f.captured(1).compare(QLatin1String("substr"), Qt::CaseInsensitive) == 0;
                // The two sides are equal in exactly the wrong cases: substr without a count (true
                // and true) and length with one (false and false).
                if (prefix == f.captured(3).isEmpty())
                    cannotRun(text, QStringLiteral("unsupported column %1").arg(i));
                const auto at = column(QString(), f.captured(2), text);
                selected.push_back(Selected{at, prefix ? Selected::Shown::Prefix : Selected::Shown::Length,
                                            f.captured(3).toLongLong(),
                                            {f.captured(4), prefix ? int(dbText) : int(dbLong)}});
            } else {
                const qsizetype dot = i.indexOf(u'.');
                const auto at = dot < 0 ? column(QString(), i, text) : column(i.left(dot), i.mid(dot + 1), text);
                // The column keeps the name as the table declares it, not as the query spells it.
                selected.push_back(Selected{at, Selected::Shown::AsItIs, 0, tables_[at.first]->columns[at.second]});
            }
        }

        ResultSet out;
        // Columns are set even when no row qualifies, so an empty record set still knows its
        // fields and their types.
        for (const Selected& s : selected)
            out.columns.push_back(s.column);
        for (const auto& row : joined) {
            bool meets = true;
            // Stops at the first condition that fails.
            for (size_t k = 0; k < conditions.size() && meets; ++k)
                meets = same(value(row, conditions[k]), parameters[k]);
            if (!meets)
                continue;
            std::vector<Value> values;
            for (const Selected& s : selected) {
                const Value v = value(row, s.at);
                // Null passes through unchanged, so the prefix or length of a null is null rather
                // than an empty text or zero.
                if (s.shown == Selected::Shown::AsItIs || v.isNull())
                    values.push_back(v);
                else if (s.shown == Selected::Shown::Prefix)
                    values.push_back(Value(v.toText().left(s.count)));
                else
                    values.push_back(Value(static_cast<std::int32_t>(v.toText().size())));
            }
            out.rows.push_back(std::move(values));
        }
        return out;
    }

private:
    // The items of a select list, split at the commas outside parentheses.
    static QStringList splitSelected(const QString& list)
    {
        // Starts with one empty item so that last() has something to append to from the first
        // character on.
        QStringList items{QString()};
        int depth = 0;
        for (const QChar c : list) {
            depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
            if (c == u',' && depth == 0)
                items << QString();
            else
                items.last() += c;
        }
        return items;
    }

    [[noreturn]] void cannotRun(const QString& text, const QString& why) const
    {
        throw Failure(QueryFailed, QStringLiteral("cannot run the query \"%1\" on %2: %3").arg(text, origin_, why),
                      source);
    }

    void requireParameters(const QString& text, size_t expected, const std::vector<Value>& parameters) const
    {
        // Any difference in number, too many as well as too few, raises the same failure.
        if (expected != parameters.size())
            throw Failure(TooFewParameters,
                          QStringLiteral("the query \"%1\" expects %2 parameters, %3 given")
                              .arg(text)
                              .arg(expected)
                              .arg(parameters.size()),
                          source);
    }

    const MemoryTable& table(const QString& name) const
    {
        // Uses find on the lower-case name, so asking for an unknown table does not create an
        // empty one as MemoryDatabaseFile::table would. Tables put into the map directly need a
        // lower-case key.
        const auto it = file_.tables.find(name.toLower());
        if (it == file_.tables.end())
            throw Failure(NoSuchTableOrQuery, QStringLiteral("no such table or query %1 in %2").arg(name, origin_),
                          source);
        return it->second;
    }

    // A column of one of the query's tables, by an optional table name and the column's name.
    std::pair<size_t, size_t> column(const QString& owner, const QString& name, const QString& text) const
    {
        // Without an owner the first table that has the column wins. If a and b are joined and
        // both have id, a plain "id" means the one in a.
        for (size_t t = 0; t < tables_.size(); ++t) {
            if (!owner.isEmpty() && names_[t] != owner.toLower())
                continue;
            const auto& columns = tables_[t]->columns;
            for (size_t c = 0; c < columns.size(); ++c)
                if (columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
                    return {t, c};
        }
        cannotRun(text, QStringLiteral("no such column: %1").arg(owner.isEmpty() ? name : owner + u'.' + name));
    }

    static const Value& value(const std::vector<const std::vector<Value>*>& row, std::pair<size_t, size_t> at)
    {
        // at() checks the range, so a row with fewer values than its table has columns throws
        // instead of reading stray memory.
        return row[at.first]->at(at.second);
    }

    MemoryDatabaseFile& file_;
    // A reference: the database object that owns the text must outlive the query, which it does
    // because the query is a temporary within OpenRecordset.
    const QString& origin_;
    std::vector<QString> names_;
    std::vector<const MemoryTable*> tables_;
};

// A forward-moving position over rows it owns. at_ runs from 0 to the number of rows, where that
// last value means past the end.
class MemoryRecordset : public Recordset {
public:
    MemoryRecordset(ResultSet rows, QString what) : set_(std::move(rows)), what_(std::move(what))
    {
        for (const auto& c : set_.columns)
            names_ << c.name;
    }

    // True from the start for an empty result.
    bool Eof() override { return at_ >= set_.rows.size(); }

    void MoveNext() override
    {
        // Leaving the last row is allowed, moving on from past the end is not: with two rows the
        // first two calls succeed and the third fails.
        requireRow();
        ++at_;
    }

    Value fieldValue(const QString& name) override
    {
        // The name is resolved before the row is required, so an unknown field is reported as such
        // even at the end of the set.
        const size_t i = column(name);
        requireRow();
        return set_.rows[at_][i];
    }

    int fieldType(const QString& name) override { return set_.columns[column(name)].type; }

    void FindFirst(const QString& criterion) override
    {
        const db::Criterion parsed = db::Criterion::parse(criterion, names_);
        // The search begins at the first row, whatever the current position is.
        for (size_t i = 0; i < set_.rows.size(); ++i)
            if (parsed.matches(set_.rows[i])) {
                at_ = i;
                noMatch_ = false;
                return;
            }
        // No record meets the criterion: the position stays where it was.
        noMatch_ = true;
    }

    bool NoMatch() override { return noMatch_; }

private:
    size_t column(const QString& name) const
    {
        // The first match wins, which matters after a join with a star, where two columns may
        // share a name.
        for (size_t i = 0; i < set_.columns.size(); ++i)
            if (set_.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw Failure(ItemNotFound,
                      QStringLiteral("Item not found in this collection: field '%1' of %2").arg(name, what_), source);
    }

    void requireRow() const
    {
        if (at_ >= set_.rows.size())
            throw Failure(NoCurrentRecord, QStringLiteral("No current record in %1").arg(what_), source);
    }

    ResultSet set_;
    QString what_;
    QStringList names_;
    size_t at_ = 0;
    bool noMatch_ = false;
};

// Holds the key rather than a pointer to the file, and looks the file up again for each record
// set, so rows added to the map after opening are found.
class MemoryDatabase : public Database {
public:
    MemoryDatabase(std::shared_ptr<std::map<QString, MemoryDatabaseFile>> files, QString key, QString origin)
        : files_(std::move(files)), key_(std::move(key)), origin_(std::move(origin))
    {
    }

    std::shared_ptr<Recordset> OpenRecordset(const QString& text, const std::vector<Value>& parameters) override
    {
        const auto it = files_->find(key_);
        // The entry existed when the database was opened; this covers its removal from the shared
        // map since then.
        if (it == files_->end())
            throw Failure(UnrecognizedDatabaseFormat, QStringLiteral("not a database: %1").arg(origin_), source);
        return std::make_shared<MemoryRecordset>(Query(it->second, origin_).run(text, parameters),
                                                 QStringLiteral("\"%1\"").arg(text));
    }

private:
    std::shared_ptr<std::map<QString, MemoryDatabaseFile>> files_;
    QString key_, origin_;
};

}  // namespace

// Works on the text of the path alone: "/Panel//Data/../Db.mdb" becomes "/panel/db.mdb". Files
// must be put into the map under this form to be found.
QString memoryDatabaseKey(const QString& fullPath) { return QDir::cleanPath(fullPath).toLower(); }

std::shared_ptr<Database> MemoryDatabaseEngine::OpenDatabase(const QString& fullPath)
{
    const QString key = memoryDatabaseKey(fullPath);
    if (fullPath.isEmpty() || !files_->count(key))
        throw Failure(DatabaseFileNotFound, QStringLiteral("cannot open: %1 (no such file)").arg(fullPath), source);
    return std::make_shared<MemoryDatabase>(files_, key, fullPath);
}

}  // namespace tavro::testing
