// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/db/criterion.h"

#include "src/shared/failure.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include <sqlite3.h>

namespace tavro::db {

// Turns a filter text such as Name = 'x' AND NOT (Nr < 5) into a tree of nodes, then uses the tree
// in two ways: as an SQL condition with bound parameters, or as a test on a row held in memory.
// The parser descends from OR through AND and NOT to single comparisons, so AND binds tighter than
// OR. Column names become indexes during parsing, so a row must carry its values in the order of
// the column list. The in-memory test imitates SQLite's column affinity and its three-valued logic
// for NULL.
struct Criterion::Node {
    enum class Kind { Or, And, Not, Compare } kind;
    // One child under Not, at least two under Or and And, none under Compare.
    std::vector<std::shared_ptr<const Node>> children;
    // Index into the column list; stays -1 in nodes that are not comparisons.
    int column = -1;
    QString op;
    Value literal;
};

namespace {

using Node = Criterion::Node;
using NodePtr = std::shared_ptr<const Node>;

// A recursive descent parser for one text. pos_ only moves forward, and a text that does not fit
// ends in a Failure, so a tree that is returned is complete.
class Parser {
public:
    Parser(const QString& text, const QStringList& columns) : text_(text), columns_(columns) {}

    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        skipBlanks();
        // Anything left over is an error: in "Nr = 1e5" the literal ends after the 1, and "e5" is
        // refused here.
        if (pos_ != text_.size())
            fail();
        return n;
    }

private:
    [[noreturn]] void fail(const QString& why = QStringLiteral("unsupported criterion")) const
    {
        throw Failure(InvalidExpression, QStringLiteral("%1: \"%2\"").arg(why, text_), QStringLiteral("Tavro.Database"),
                      lcDb);
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    // Consumes the word only if it stands alone, in any case. "OR" is not found in "Order",
    // because a letter follows it. Without a match only blanks have been skipped, so the caller
    // can try something else at the same place.
    bool keyword(const char* word)
    {
        skipBlanks();
        const QLatin1String w(word);
        if (text_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype after = pos_ + w.size();
        if (after < text_.size() && (text_[after].isLetterOrNumber() || text_[after] == u'_'))
            return false;
        pos_ = after;
        return true;
    }

    // Reads operands with next for as long as word separates them and gathers them in one flat
    // node: "a=1 OR b=2 OR c=3" gives a single Or with three children. A lone operand is returned
    // as it is, without a wrapper.
    NodePtr combine(Node::Kind kind, NodePtr (Parser::*next)(), const char* word)
    {
        NodePtr first = (this->*next)();
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->children.push_back(first);
        while (keyword(word))
            node->children.push_back((this->*next)());
        return node->children.size() == 1 ? first : node;
    }

    NodePtr parseOr() { return combine(Node::Kind::Or, &Parser::parseAnd, "OR"); }
    NodePtr parseAnd() { return combine(Node::Kind::And, &Parser::parseNot, "AND"); }

    // NOT and parentheses nest; a criterion nested deeper than any a person writes is refused
    // before the recursion can exhaust the stack.
    static constexpr int maximumNesting = 100;

    NodePtr parseNot()
    {
        // Each NOT and each parenthesis passes through here once more, and so does the comparison
        // inside them. 99 parentheses around a comparison reach depth 100 and are accepted; one
        // more is refused.
        if (++nesting_ > maximumNesting)
            fail(QStringLiteral("criterion nested too deeply"));
        NodePtr node = parseNotOrGroup();
        --nesting_;
        return node;
    }

    NodePtr parseNotOrGroup()
    {
        if (keyword("NOT")) {
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Not;
            node->children.push_back(parseNot());
            return node;
        }
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == u'(') {
            ++pos_;
            NodePtr inner = parseOr();
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != u')')
                fail();
            ++pos_;
            return inner;
        }
        return parseComparison();
    }

    NodePtr parseComparison()
    {
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Compare;
        const QString field = parseField();
        // The first column whose name matches without regard to case wins. If none does, the
        // distance equals the number of columns, which the next test catches.
        node->column = static_cast<int>(
            std::find_if(columns_.begin(), columns_.end(),
                         [&](const QString& c) { return c.compare(field, Qt::CaseInsensitive) == 0; }) -
            columns_.begin());
        if (node->column >= columns_.size())
            throw Failure(UnknownField, QStringLiteral("unknown field '%1' in criterion \"%2\"").arg(field, text_),
                          QStringLiteral("Tavro.Database"), lcDb);
        skipBlanks();
        // The two-character operators come first; otherwise "<=" would be taken as "<" and the "="
        // left over would fail as a literal.
        static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops) {
            const QLatin1String o(op);
            if (text_.mid(pos_, o.size()) == o) {
                node->op = o;
                pos_ += o.size();
                break;
            }
        }
        if (node->op.isEmpty())
            fail();
        node->literal = parseLiteral();
        return node;
    }

    // A name in brackets may hold blanks or match a keyword, and runs to the first closing
    // bracket. A bare name consists of letters, digits and underscores and may not start with a
    // digit.
    QString parseField()
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == u'[') {
            const qsizetype close = text_.indexOf(u']', pos_);
            if (close < 0)
                fail();
            const QString name = text_.mid(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return name;
        }
        const qsizetype start = pos_;
        while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
            ++pos_;
        // The first test also covers the end of the text, where text_[start] must not be read.
        if (pos_ == start || text_[start].isDigit())
            fail();
        return text_.mid(start, pos_ - start);
    }

    Value parseLiteral()
    {
        skipBlanks();
        if (pos_ >= text_.size())
            fail();
        const QChar quote = text_[pos_];
        if (quote == u'\'' || quote == u'"') {
            QString value;
            for (++pos_; pos_ < text_.size(); ++pos_) {
                if (text_[pos_] == quote) {
                    // A doubled quote stands for one quote inside the text, so 'O''Brien' yields
                    // O'Brien. A single one ends the literal, and reaching the end of the text
                    // without it is an error.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
                        value += quote;
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    return Value(value);
                }
                value += text_[pos_];
            }
            fail();
        }
        const qsizetype start = pos_;
        if (text_[pos_] == u'-' || text_[pos_] == u'+')
            ++pos_;
        while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
            ++pos_;
        bool ok = false;
        const QString number = text_.mid(start, pos_ - start);
        // The loop above accepts points and digits in any arrangement; this conversion rejects a
        // lone sign or "1.2.3". The C locale keeps the point as decimal separator whatever the
        // user's settings.
        const double d = QLocale::c().toDouble(number, &ok);
        if (!ok)
            fail();
        // The decimal point decides how the number is built, so 12 and 12.0 take different paths
        // although their values are equal.
        return number.contains(u'.') ? Value(d) : Value::number(d);
    }

    // References to the caller's text and columns, which must outlive the parser. The nodes do not
    // refer to either.
    const QString& text_;
    const QStringList& columns_;
    qsizetype pos_ = 0;
    int nesting_ = 0;
};

// Doubles quotes inside the name, so a column called a"b becomes "a""b" and cannot end the
// identifier early.
QString quoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(u'"', QLatin1String("\"\""));
    return u'"' + n + u'"';
}

// Whether a text is a number to SQLite's numeric affinity (decimal, with an exponent, blanks
// around it), and which.
bool numericText(const QString& text, double& number)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[ \\t\\n\\v\\f\\r]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?[ \\t\\n\\v\\f\\r]*$"));
    if (!decimal.match(text).hasMatch())
        return false;
    bool ok = false;
    number = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// Text order under SQLite's NOCASE collation: code points, with only A to Z folded.
// A number as SQLite turns it into text when it compares it with a text column.
QString sqliteText(const Value& number)
{
    if (number.isInteger())
        return number.toText();
    // The exclamation mark makes SQLite's formatter keep a decimal point. The result is null when
    // memory runs out, hence the test below.
    char* text = sqlite3_mprintf("%!.15g", number.toDouble());
    const QString result = QString::fromUtf8(text ? text : "");
    sqlite3_free(text);
    return result;
}

// Folds only A to Z, so "ABC" equals "abc" but "Ä" differs from "ä". Going through UCS-4 orders
// characters beyond the Basic Multilingual Plane by code point, not by their surrogates.
int compareNoCase(const QString& a, const QString& b)
{
    const auto fold = [](const QString& s) {
        QList<uint> points = s.toUcs4();
        for (uint& c : points)
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        return points;
    };
    const QList<uint> x = fold(a), y = fold(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1 : x == y ? 0 : 1;
}

// Yields true, false or, as nullopt, unknown. An unknown child does not settle the result: a later
// true still decides an OR, and a later false an AND.
std::optional<bool> evaluate(const Node& node, const std::vector<Value>& row)
{
    switch (node.kind) {
    case Node::Kind::Or: {
        std::optional<bool> result = false;
        for (const auto& c : node.children) {
            const auto v = evaluate(*c, row);
            if (v == true)
                return true;
            if (!v)
                result = std::nullopt;
        }
        return result;
    }
    case Node::Kind::And: {
        std::optional<bool> result = true;
        for (const auto& c : node.children) {
            const auto v = evaluate(*c, row);
            if (v == false)
                return false;
            if (!v)
                result = std::nullopt;
        }
        return result;
    }
    case Node::Kind::Not: {
        const auto v = evaluate(*node.children.front(), row);
        // The negation of unknown stays unknown, so a row with a null field matches neither a
        // comparison nor its NOT.
        return v ? std::optional<bool>(!*v) : std::nullopt;
    }
    case Node::Kind::Compare: break;
    }
    // at throws if the row has fewer values than the column list had names.
    const Value& field = row.at(static_cast<size_t>(node.column));
    if (field.isNull() || field.isEmpty())
        return std::nullopt;
    int order = 0;
    if (node.literal.isText()) {
        double number = 0;
        if (field.isNumber() && numericText(node.literal.toText(), number)) {
            // A numeric column reads a text that is a number as that number, as SQLite's
            // column affinity does.
            const double d = field.toDouble();
            order = d < number ? -1 : d > number ? 1 : 0;
        } else if (field.isNumber()) {
            // With Nr = 5, the criterion Nr < 'abc' therefore holds and Nr = 'abc' does not.
            order = -1;  // numbers sort before texts
        } else {
            order = compareNoCase(field.toText(), node.literal.toText());
        }
    } else {
        if (field.isText()) {
            // A text column compares a number as text, as SQLite's column affinity does, in
            // SQLite's own rendering of the number ("12.0" for the real 12).
            order = QString::compare(field.toText(), sqliteText(node.literal));
        } else {
            const double d = field.toDouble(), l = node.literal.toDouble();
            order = d < l ? -1 : d > l ? 1 : 0;
        }
    }
    const QString& op = node.op;
    if (op == QLatin1String("="))
        return order == 0;
    if (op == QLatin1String("<>"))
        return order != 0;
    if (op == QLatin1String("<"))
        return order < 0;
    if (op == QLatin1String(">"))
        return order > 0;
    if (op == QLatin1String("<="))
        return order <= 0;
    // The parser admits six operators, so only ">=" is left here.
    return order >= 0;
}

// Walks the children from left to right and appends each literal as its placeholder is written, so
// parameters are in the order of the question marks. The parentheses keep the tree's grouping: a =
// 1 OR b < 'x' becomes ("a" = ?) OR ("b" < ? COLLATE NOCASE).
QString sql(const Node& node, const QStringList& columns, std::vector<Value>& parameters)
{
    switch (node.kind) {
    case Node::Kind::Or:
    case Node::Kind::And: {
        QStringList parts;
        for (const auto& c : node.children)
            parts << u'(' + sql(*c, columns, parameters) + u')';
        return parts.join(node.kind == Node::Kind::Or ? QLatin1String(" OR ") : QLatin1String(" AND "));
    }
    case Node::Kind::Not: return QStringLiteral("NOT (") + sql(*node.children.front(), columns, parameters) + u')';
    case Node::Kind::Compare: break;
    }
    parameters.push_back(node.literal);
    return quoteIdentifier(columns.at(node.column)) + u' ' + node.op + QStringLiteral(" ?") +
           (node.literal.isText() ? QStringLiteral(" COLLATE NOCASE") : QString());
}

}  // namespace

Criterion Criterion::parse(const QString& text, const QStringList& columns)
{
    Criterion c;
    // Kept beside the tree, because the nodes hold only indexes and toSql needs the names.
    c.columns_ = columns;
    c.root_ = Parser(text, columns).parseAll();
    return c;
}

// Appends to parameters without clearing it, so values already there stay in front.
QString Criterion::toSql(std::vector<Value>& parameters) const { return sql(*root_, columns_, parameters); }

// Unknown counts as no match, as in an SQL WHERE clause.
bool Criterion::matches(const std::vector<Value>& row) const { return evaluate(*root_, row).value_or(false); }

}  // namespace tavro::db
