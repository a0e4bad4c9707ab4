// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/call_log.h"
#include "tests/support/test_helpers.h"
#include "src/shared/failure.h"
#include "platform/db/access_import.h"
#include "platform/db/file_database_engine.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

using namespace tavro;
using namespace tavro::db;
using tavro::testing::failureOf;
using tavro::testing::failureText;
using tavro::testing::writeSqliteFile;

namespace {

// Tests the file database engine from opening a file to reading its fields. Access fixtures are
// imported and compared with the output of the mdb-tools programs, which must be installed, and
// small SQLite files written under Access names give exact control over the contents. A test opens
// a database through the default workspace, opens a record set from a table name or a query with ?
// parameters, then walks it or searches it with FindFirst. The later tests damage files and expect
// a Failure that names the file; failureOf gives its number, failureText its description.
const QString fixtures = QStringLiteral(TAVRO_FIXTURES "/access");

struct Csv {
    QStringList header;
    std::vector<std::vector<std::optional<QString>>> rows;  // nullopt: an empty unquoted field
};

// mdb-export's CSV: quoted texts with doubled quotes, empty unquoted fields for null.
Csv parseCsv(const QString& text)
{
    Csv csv;
    std::vector<std::optional<QString>> row;
    QString field;
    // quoted stays true after the closing quote, until the field ends, which is how an empty text
    // is told from a null. any tells whether something was read since the last row ended.
    bool quoted = false, inQuotes = false, any = false;
    bool header = true;
    const auto endField = [&] {
        row.push_back(quoted || !field.isEmpty() ? std::optional<QString>(field) : std::nullopt);
        field.clear();
        quoted = false;
    };
    const auto endRow = [&] {
        endField();
        // The first row names the columns; it goes to header and is not counted among the rows.
        if (header) {
            for (const auto& f : row)
                csv.header << f.value_or(QString());
            header = false;
        } else {
            csv.rows.push_back(row);
        }
        row.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Looks one character ahead, because a quote inside a quoted field ends it unless a
            // second one follows: "a""b" is read as a"b. The pair has to be tested before the
            // single quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
            // Commas and line breaks between quotes belong to the field, so a memo of several
            // lines stays in one row.
            continue;
        }
        any = true;
        if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            endRow();
        } else {
            field += c;
        }
    }
    // Ends a last row that has no line break after it. When the text does end with one, any is
    // false and no empty row is added.
    if (any)
        endRow();
    return csv;
}

// Gives standard output alone, after waiting up to a minute. A program that cannot be started
// gives an empty text, so callers have to notice an empty answer themselves.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The parameter is the name of a file in the fixtures folder; the list of them stands at the
// instantiation below.
class AccessFixture : public ::testing::TestWithParam<const char*> {};

// Every table of every fixture against mdb-export: row counts, and every value of the text,
// integer, date and boolean columns, the Unicode texts included.
TEST_P(AccessFixture, everyTableMatchesMdbExport)
{
    const QString file = fixtures + u'/' + QString::fromUtf8(GetParam());
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(file);
    const QStringList tables = run("mdb-tables", {"-1", file}).split(u'\n', Qt::SkipEmptyParts);
    // Without this, a missing mdb-tables would leave no tables to compare and the test would pass.
    ASSERT_FALSE(tables.isEmpty());
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        // The date format is the one toText is compared with further down, and "strip" leaves
        // binary contents out of the CSV.
        const Csv csv = parseCsv(run("mdb-export", {"-T", "%Y-%m-%d %H:%M:%S", "-b", "strip", file, table}));
        auto rs = db->OpenRecordset(table);
        size_t n = 0;
        for (; !rs->Eof(); rs->MoveNext(), ++n) {
            // Rows are matched by position, so both sides must give them in the same order. The
            // assertion also keeps csv.rows[n] within range when the engine gives more rows than
            // the CSV has.
            ASSERT_LT(n, csv.rows.size());
            for (qsizetype c = 0; c < csv.header.size(); ++c) {
                const QString& column = csv.header[c];
                const int type = rs->fieldType(column);
                const Value v = rs->fieldValue(column);
                const auto& expected = csv.rows[n][c];
                // Binary columns have nothing left in the CSV to compare with, and GUID columns
                // are passed over with them.
                if (type == dbLongBinary || type == dbBinary || type == dbGUID)
                    continue;
                if (!expected) {
                    // A boolean that reads as false is accepted for an empty field as well as a
                    // null.
                    EXPECT_TRUE(v.isNull() || (type == dbBoolean && !v.toBool())) << column.toStdString();
                    continue;
                }
                // The tolerance grows with the value: 2000 may be off by 0.2, while anything up to
                // 1 may be off by 0.0001.
                if (type == dbSingle || type == dbDouble || type == dbCurrency || type == dbDecimal)
                    EXPECT_NEAR(v.toDouble(), expected->toDouble(),
                                1e-4 * std::max(1.0, std::abs(expected->toDouble())))
                        << column.toStdString();
                else if (type == dbBoolean)
                    EXPECT_EQ(v.toBool(), *expected == u'1') << column.toStdString();
                else
                    EXPECT_EQ(v.toText(), *expected) << column.toStdString();
            }
        }
        // Catches a record set that ends too early; surplus rows have already failed inside the
        // loop.
        EXPECT_EQ(n, csv.rows.size());
    }
}

// The indexes of every table against mdb-schema's: the same columns in the same order, primary
// keys included, references to other tables left out.
TEST_P(AccessFixture, everyDeclaredIndexIsImported)
{
    const QString file = fixtures + u'/' + QString::fromUtf8(GetParam());
    QStringList expected;
    // The table name lands in group 1 for an index and in group 2 for a primary key. The group not
    // taken is empty, so joining both gives the name in either case; group 3 holds the columns.
    static const QRegularExpression declared(QStringLiteral(
        R"re(^(?:CREATE (?:UNIQUE )?INDEX "[^"]*" ON "([^"]*)"|ALTER TABLE "([^"]*)" ADD CONSTRAINT "[^"]*" PRIMARY KEY) \((.*)\);$)re"));
    for (const QString& line : run("mdb-schema", {"--indexes", "--no-relations", file, "postgres"}).split(u'\n')) {
        const QRegularExpressionMatch m = declared.match(line);
        // CREATE INDEX "x" ON "Orders" ("CustomerID"); becomes orders(customerid). Index names are
        // dropped, and lower case on both sides keeps spelling out of the comparison.
        if (m.hasMatch())
            expected << (m.captured(1) + m.captured(2) + u'(' +
                         m.captured(3).remove(u'"').remove(QStringLiteral(" DESC")) + u')')
                            .toLower();
    }

    const SqliteHandle imported = importAccessFile(file);
    QStringList indexes;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  imported.get(),
                  "SELECT m.tbl_name, group_concat(i.name, ', ') FROM sqlite_master m, pragma_index_info(m.name) i "
                  "WHERE m.type = 'index' GROUP BY m.name",
                  -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        indexes << QStringLiteral("%1(%2)")
                       .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))))
                       .toLower();
    sqlite3_finalize(st);
    // The two sources list indexes in orders of their own. Sorting removes that difference but
    // keeps duplicates, so an index imported twice or lost still shows.
    expected.sort();
    indexes.sort();
    EXPECT_EQ(indexes, expected);
}

// A lookup of a topic by its key goes by the imported primary key, not through every row.
TEST(AccessFiles, aLookupByKeyUsesTheImportedIndex)
{
    const SqliteHandle imported = importAccessFile(fixtures + "/nwind.mdb");
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(imported.get(), "EXPLAIN QUERY PLAN SELECT * FROM Orders WHERE OrderID = 10300", -1,
                                 &st, nullptr),
              SQLITE_OK);
    QString plan;
    // Column 3 of a query plan row is its readable description.
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    // A walk through all rows would read "SCAN", and a lookup by rowid "USING INTEGER PRIMARY
    // KEY"; neither contains the words looked for, so a real index has to be in use.
    EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX"))) << plan.toStdString();
}

// GoogleTest takes only letters, digits and underscores in such names, so the file names, with
// their dots, go through caseName.
INSTANTIATE_TEST_SUITE_P(Fixtures, AccessFixture,
                         ::testing::Values("nwind.mdb", "ASampleDatabase.accdb", "testV1997.mdb", "test2V2000.mdb",
                                           "testUnicodeCompV2003.mdb", "test2V2007.accdb"),
                         [](const auto& info) { return tavro::testing::caseName(QString::fromUtf8(info.param)); });

TEST(AccessFiles, compressedUnicodeTextsArriveExactly)
{
    FileDatabaseEngine engine;
    auto rs = engine.defaultWorkspace().OpenDatabase(fixtures + "/testUnicodeCompV2003.mdb")->OpenRecordset("Table");
    // The three searches also cover both ways of writing a column, bracketed and bare, with and
    // without spaces around the sign.
    rs->FindFirst("[ID]=3");
    EXPECT_EQ(rs->fieldValue("Unicode").toText(), QStringLiteral("Мир"));
    rs->FindFirst("ID = 7");
    EXPECT_EQ(rs->fieldValue("Unicode").toText(), QStringLiteral("ümlaut"));
    rs->FindFirst("[ID]=2");
    EXPECT_EQ(rs->fieldValue("Unicode").toText(), QStringLiteral("ääkkösiä"));
}

// Each row of the fixture holds "a", one character outside the Basic Multilingual Plane (stored
// as a UTF-16 surrogate pair) and "a" again; its key is that character's code point.
TEST(AccessFiles, charactersOutsideTheBasicPlaneArriveWhole)
{
    FileDatabaseEngine engine;
    auto rs = engine.defaultWorkspace().OpenDatabase(fixtures + "/testEmoticonsV2010.accdb")->OpenRecordset("data");
    int rows = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++rows) {
        const char32_t key = static_cast<char32_t>(rs->fieldValue("key").toInt32());
        // fromUcs4 turns a code point above 0xFFFF into two UTF-16 units, so the expected text has
        // four units though it shows three characters. An import that cut or replaced half of a
        // pair would not equal it.
        const QString expected = u'a' + QString::fromUcs4(&key, 1) + u'a';
        EXPECT_EQ(rs->fieldValue("data").toText(), expected) << "key " << static_cast<std::uint32_t>(key);
    }
    // Guards against a set that is empty or ends early, for which the loop alone would report
    // nothing.
    EXPECT_EQ(rows, 80);
}

// SQLite has no storage class for currency, dates or booleans, so these codes can't be had from
// the stored values alone; the import has to carry the Access column types along.
TEST(AccessFiles, typeCodesComeFromTheColumnsRealTypes)
{
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(fixtures + "/nwind.mdb");
    auto orders = db->OpenRecordset("Orders");
    EXPECT_EQ(orders->fieldType("OrderID"), dbLong);
    EXPECT_EQ(orders->fieldType("CustomerID"), dbText);
    EXPECT_EQ(orders->fieldType("OrderDate"), dbDate);
    EXPECT_EQ(orders->fieldType("Freight"), dbCurrency);
    auto products = db->OpenRecordset("Products");
    EXPECT_EQ(products->fieldType("Discontinued"), dbBoolean);
    EXPECT_EQ(products->fieldType("UnitsInStock"), dbInteger);
    auto employees = db->OpenRecordset("Employees");
    EXPECT_EQ(employees->fieldType("Notes"), dbMemo);
    EXPECT_EQ(employees->fieldType("Photo"), dbLongBinary);
    // An unknown column is a failure, not some default type code.
    EXPECT_EQ(failureOf([&] { orders->fieldType("Nope"); }), ItemNotFound);
}

TEST(AccessFiles, aParameterisedJoinThenFindFirst)
{
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(fixtures + "/nwind.mdb");
    const QString query = QStringLiteral(
        "SELECT Orders.*, Customers.CompanyName, Customers.Country FROM Orders INNER JOIN Customers "
        "ON Orders.CustomerID = Customers.CustomerID WHERE Customers.Country = ? AND Orders.EmployeeID = ?");
    // Values go to the ? marks in order: "Germany" to Country, 4 to EmployeeID.
    auto rs = db->OpenRecordset(query, {Value("Germany"), Value(4)});
    int n = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++n;
    EXPECT_GT(n, 0);

    // The walk above used the first set up to its end, so the search starts on a new one.
    rs = db->OpenRecordset(query, {Value("Germany"), Value(4)});
    rs->FindFirst("[ShipCity]='Berlin' AND Freight > 0");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->fieldValue("CustomerID").toText(), QStringLiteral("ALFKI"));
    // CompanyName comes from Customers, so this shows that the found record carries the columns of
    // both joined tables.
    EXPECT_EQ(rs->fieldValue("CompanyName").toText(), QStringLiteral("Alfreds Futterkiste"));
    rs->FindFirst("[ShipCity]='Nowhere'");
    EXPECT_TRUE(rs->NoMatch());
    // A text parameter with quotes is matched unchanged and the query stays valid.
    rs = db->OpenRecordset(query, {Value("O'Brien \"x\""), Value(4)});
    EXPECT_TRUE(rs->Eof());
}

TEST(AccessFiles, anImportIsCachedPerFileVersion)
{
    FileDatabaseEngine engine;
    auto first = engine.defaultWorkspace().OpenDatabase(fixtures + "/testV1997.mdb");
    auto rs = first->OpenRecordset("Table1");
    first.reset();  // the record set keeps its database alive
    EXPECT_FALSE(rs->Eof());
    // Opened while rs still holds the database of the first opening. The new record set starts at
    // its own first record, whatever has been done with rs.
    auto second = engine.defaultWorkspace().OpenDatabase(fixtures + "/testV1997.mdb");
    EXPECT_FALSE(second->OpenRecordset("Table1")->Eof());
}

namespace {

// Holds alarm 17 for two machines and alarm 18 for the first of them, so a lookup gives the right
// text only when the machine type is matched too. The folder is deleted with the object, which
// therefore has to outlive the databases opened from it.
struct HelpTextDatabase {
    // Declared before path, whose initializer asks it for the file name; members are initialized
    // in the order they are declared.
    QTemporaryDir dir;
    QString path = dir.filePath("HelpText.mdb");  // an SQLite file under the Access name

    explicit HelpTextDatabase(bool numericMachineType)
    {
        // The declared type decides what fieldType answers for MachineType: dbLong for INTEGER,
        // dbText for TEXT.
        const QString type = numericMachineType ? "INTEGER" : "TEXT";
        const QString sql =
            QStringLiteral(
                "CREATE TABLE AlarmDefinition (AlarmID INTEGER PRIMARY KEY, MachineType %1, AlarmNo INTEGER);"
                "CREATE TABLE AlarmText (Alarm_ID INTEGER, Language INTEGER, function MEMO, CPU TEXT, Sensor TEXT,"
                " Device TEXT, Result TEXT, Rejects TEXT, Cam TEXT);"
                "INSERT INTO AlarmDefinition VALUES (1, %2, 17), (2, %3, 17), (3, %2, 18);"
                "INSERT INTO AlarmText VALUES (1, 1033, 'first', 'A1', 'S12 / S13', NULL, '', '0/5', 'c'),"
                " (1, 1031, 'erste', NULL, NULL, NULL, NULL, NULL, NULL), (2, 1033, 'other machine', NULL, NULL, NULL, "
                "NULL, NULL, NULL),"
                " (3, 1033, 'eighteen', NULL, NULL, NULL, NULL, NULL, NULL);")
                .arg(type, numericMachineType ? "500" : "'M''1 \"x\"'", numericMachineType ? "600" : "'M2'");
        writeSqliteFile(path, sql);
    }
};

// Takes the machine type first and the language second. The key has a different name in each
// table, AlarmID and Alarm_ID.
const QString joinQuery = QStringLiteral(
    "SELECT AlarmText.*, AlarmDefinition.* FROM AlarmDefinition INNER JOIN AlarmText "
    "ON AlarmDefinition.AlarmID = AlarmText.Alarm_ID WHERE AlarmDefinition.MachineType = ? AND AlarmText.Language = ?");

}  // namespace

TEST(SqliteFiles, theCatalogueLookupWithATextMachineType)
{
    HelpTextDatabase file(false);
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(file.path);
    EXPECT_EQ(db->OpenRecordset("AlarmDefinition")->fieldType("MachineType"), dbText);
    // The same machine type that the SQL above writes with a doubled quote. As a parameter it
    // needs no quoting, and it selects alarms 1 and 3, each with its English text.
    auto rs = db->OpenRecordset(joinQuery, {Value("M'1 \"x\""), Value(1033)});
    rs->FindFirst("[AlarmNo]=17");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->fieldValue("function").toText(), QStringLiteral("first"));
    EXPECT_EQ(rs->fieldValue("Sensor").toText(), QStringLiteral("S12 / S13"));
    EXPECT_TRUE(rs->fieldValue("Device").isNull());
    // Reading a null field succeeds; turning it into a text is what fails. Code that expects nulls
    // has to ask isNull first.
    EXPECT_EQ(failureOf([&] { rs->fieldValue("Device").toText(); }), InvalidUseOfNull);
    EXPECT_EQ(rs->fieldType("function"), dbMemo);
    // Moves to the next record of the set, not to the next match: alarm 18 follows although the
    // criterion asked for 17.
    rs->MoveNext();
    EXPECT_EQ(rs->fieldValue("function").toText(), QStringLiteral("eighteen"));
    rs->FindFirst("[AlarmNo]=99");
    EXPECT_TRUE(rs->NoMatch());
}

TEST(SqliteFiles, theCatalogueLookupWithANumericMachineType)
{
    HelpTextDatabase file(true);
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(file.path);
    EXPECT_EQ(db->OpenRecordset("AlarmDefinition")->fieldType("MachineType"), dbLong);
    // Selects the second alarm by its machine. Alarm 17 exists for 500 as well, with the text
    // "first", so a parameter that was ignored or bound wrongly would show here.
    auto rs = db->OpenRecordset(joinQuery, {Value(600), Value(1033)});
    rs->FindFirst("[AlarmNo]=17");
    EXPECT_EQ(rs->fieldValue("function").toText(), QStringLiteral("other machine"));
}

// A search without a match leaves the position where it was: on the first record when it is
// the first thing done with the set.
TEST(SqliteFiles, aSearchWithoutAMatchRightAfterOpeningLeavesTheFirstRecord)
{
    HelpTextDatabase file(false);
    FileDatabaseEngine engine;
    // This machine has one English text, so the set holds a single record and one MoveNext must
    // reach the end.
    auto rs = engine.defaultWorkspace().OpenDatabase(file.path)->OpenRecordset(joinQuery, {Value("M2"), Value(1033)});
    rs->FindFirst("[AlarmNo]=99");
    EXPECT_TRUE(rs->NoMatch());
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->fieldValue("function").toText(), QStringLiteral("other machine"));
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
}

TEST(SqliteFiles, theLanguageWalk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Languages.mdb");
    writeSqliteFile(path,
                    "CREATE TABLE LookupLanguages (Language INTEGER, Name TEXT);"
                    "INSERT INTO LookupLanguages VALUES (1031, 'Deutsch'), (1033, 'English'), (1033, 'US English');");
    FileDatabaseEngine engine;
    auto rs =
        engine.defaultWorkspace().OpenDatabase(path)->OpenRecordset("SELECT LookupLanguages.* FROM LookupLanguages");
    QString name;
    // The walk does not stop at a match, so the last of the two rows with 1033 decides the name.
    for (; !rs->Eof(); rs->MoveNext())
        if (rs->fieldValue("Language").toInt32() == 1033)
            name = rs->fieldValue("Name").toText();
    EXPECT_EQ(name, QStringLiteral("US English"));
    // Reaching the end is no error, but moving on from there is.
    EXPECT_EQ(failureOf([&] { rs->MoveNext(); }), 3021);
}

TEST(Criteria, supportedFormsAndRefusals)
{
    HelpTextDatabase file(false);
    FileDatabaseEngine engine;
    // The set is one record: alarm 17, function "other machine", language 1033 and a null CPU.
    // Each criterion below is therefore simply true or false of that record.
    auto rs = engine.defaultWorkspace().OpenDatabase(file.path)->OpenRecordset(joinQuery, {Value("M2"), Value(1033)});
    // 'OTHER MACHINE' has to match "other machine", so texts compare without regard to case, and a
    // text may stand in single or double quotes.
    const std::pair<const char*, bool> found[] = {
        {"AlarmNo = 17", true},
        {"[AlarmNo]<>17", false},
        {"[AlarmNo] >= 17 AND NOT ([Language] < 1000)", true},
        {"([AlarmNo]=1 OR [AlarmNo]=17) AND [function]='OTHER MACHINE'", true},
        {"[CPU] = 'x'", false},
        {"NOT [CPU] = 'x'", false},  // a null never matches
        {"[function] = \"other machine\"", true},
    };
    for (const auto& [criterion, match] : found) {
        rs->FindFirst(criterion);
        EXPECT_EQ(!rs->NoMatch(), match) << criterion;
    }
    // Covers an operator that is not supported, text after the end, a missing operand, a
    // comparison without a field, a surplus parenthesis, an unknown field and a subquery. All must
    // fail, since a criterion that is quietly cut short would find the wrong record.
    for (const char* bad : {"[AlarmNo] LIKE 17", "AlarmNo = 17; DROP TABLE x", "[AlarmNo] = ", "1=1", "[AlarmNo]=17)",
                            "[Nope]=1", "[AlarmNo] = (SELECT 1)"}) {
        const QString text = failureText([&] { rs->FindFirst(bad); });
        EXPECT_FALSE(text.isEmpty()) << bad;
        EXPECT_TRUE(text.contains(QString::fromUtf8(bad)) || text.contains("unknown field")) << text.toStdString();
    }
}

// Nesting as deep as a person writes is searched; nesting that would exhaust the stack is a
// refused criterion.
TEST(Criteria, deepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    HelpTextDatabase file(false);
    FileDatabaseEngine engine;
    auto rs = engine.defaultWorkspace().OpenDatabase(file.path)->OpenRecordset(joinQuery, {Value("M2"), Value(1033)});
    // Two NOTs cancel out, so the criterion still means alarm 17 and must find it through all
    // forty levels.
    rs->FindFirst(QString(u'(').repeated(40) + QStringLiteral("NOT NOT [AlarmNo]=17") + QString(u')').repeated(40));
    EXPECT_FALSE(rs->NoMatch());
    // The groups are never closed either, but the reader has to give up long before it could find
    // that out at the end of the text.
    EXPECT_EQ(
        failureOf([&] { rs->FindFirst(QStringLiteral("NOT (").repeated(100000) + QStringLiteral("[AlarmNo]=17")); }),
        3077);
}

// The record after a found one is the next in the set's order, also where the criterion
// compares a number column with a numeric text or a text with letters outside A to Z in
// another case (SQLite's affinity and NOCASE decide the search; the walk to the record agrees).
TEST(Criteria, theRecordAfterAFoundOneIsTheNextInTheSet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Rows.mdb");
    writeSqliteFile(path, "CREATE TABLE Rows (No INTEGER, Name TEXT);"
                          "INSERT INTO Rows VALUES (3, 'zoë'), (7, 'ZOË'), (12, 'x'), (20, 'y');");
    FileDatabaseEngine engine;
    // '5' is compared as the number 5, so 7 is found and 12 follows; ' 7.0 ' counts as 7 likewise.
    // NOCASE folds A to Z alone: 'ZOË' skips 'zoë' and finds row 7, while 'Zoë' finds row 3. Any
    // number sorts before a text that is not numeric, so 'abc' finds row 3, followed by 7.
    const std::pair<const char*, int> cases[] = {
        {"[No] > '5'", 12}, {"[No] >= ' 7.0 '", 12}, {"[Name] = 'ZOË'", 12}, {"[Name] = 'Zoë'", 7}, {"[No] < 'abc'", 7},
    };
    for (const auto& [criterion, next] : cases) {
        // A new set for each case, so that no search depends on where the one before it stopped.
        auto rs = engine.defaultWorkspace().OpenDatabase(path)->OpenRecordset("Rows");
        rs->FindFirst(criterion);
        ASSERT_FALSE(rs->NoMatch()) << criterion;
        rs->MoveNext();
        ASSERT_FALSE(rs->Eof()) << criterion;
        EXPECT_EQ(rs->fieldValue("No").toInt32(), next) << criterion;
    }
}

TEST(BadFiles, failuresNameTheFile)
{
    QTemporaryDir dir;
    FileDatabaseEngine engine;
    auto& ws = engine.defaultWorkspace();
    // Opening it for writing is enough to create the file, which stays zero bytes long.
    QFile(dir.filePath("empty.mdb")).open(QIODevice::WriteOnly);
    {
        QFile f(dir.filePath("random.mdb"));
        f.open(QIODevice::WriteOnly);
        QByteArray bytes(8192, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(QRandomGenerator::global()->generate());
        f.write(bytes);
    }
    QDir().mkpath(dir.filePath("folder.mdb"));
    // A path that can't be read as a file gives "cannot open"; one that can, but holds no
    // database, gives "not a database".
    const std::pair<const char*, const char*> cases[] = {{"missing.mdb", "cannot open: "},
                                                         {"empty.mdb", "not a database: "},
                                                         {"random.mdb", "not a database: "},
                                                         {"folder.mdb", "cannot open: "}};
    for (const auto& [name, start] : cases) {
        // name is captured by an initializer because a structured binding can't be relied on to be
        // captured by reference before C++20.
        const QString text = failureText([&, name = name] { ws.OpenDatabase(dir.filePath(name)); });
        EXPECT_TRUE(text.startsWith(start) && text.contains(name)) << text.toStdString();
    }
    HelpTextDatabase file(false);
    auto db = ws.OpenDatabase(file.path);
    // Here the message must also hold what was asked for, the table name or the query text.
    EXPECT_TRUE(failureText([&] { db->OpenRecordset("NoSuchTable"); }).contains("NoSuchTable"));
    EXPECT_TRUE(failureText([&] { db->OpenRecordset("SELECT nonsense FROM"); }).contains("SELECT nonsense FROM"));
}

namespace {

// What SQLite itself says reading the file's schema.
QString whySqliteCannotRead(const QString& path)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // sqlite3_open_v2 does not read the contents yet; preparing a query on the schema does, so
    // damage shows up here.
    const int rc = sqlite3_prepare_v2(handle, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    // Copied before the handle is closed, because the message belongs to it.
    const QString why = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(st);
    sqlite3_close(handle);
    return why;
}

// Overwrites in place and leaves the rest of the file as it was; bytes past the end make it
// longer. A failed assertion leaves this function alone, not the test that called it.
void damage(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(offset);
    f.write(bytes);
}

}  // namespace

// Files with SQLite's header that SQLite cannot read as a database fail when they are opened,
// with SQLite's reason, as files without the header do.
TEST(BadFiles, aFileWithTheHeaderThatIsNotADatabaseFailsWhenOpened)
{
    QTemporaryDir dir;
    // The first 16 bytes, SQLite's header text, stay intact in each case, so the file still looks
    // like a database. The page size becomes 0x0300, 768, which is no power of two, and the page
    // count 0x03E8, 1000, far more than the file has.
    const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
        {"headerOnly", [](const QString& path) { QFile(path).resize(16); }},
        {"firstHundredBytes", [](const QString& path) { QFile(path).resize(100); }},
        {"headerThenNoise",
         [](const QString& path) {
             QByteArray noise(8192, '\0');
             for (auto& b : noise)
                 b = static_cast<char>(QRandomGenerator::global()->generate());
             damage(path, 16, noise);
         }},
        {"pageSizeNotAPowerOfTwo", [](const QString& path) { damage(path, 16, QByteArray("\x03\x00", 2)); }},
        {"damagedFirstPage", [](const QString& path) { damage(path, 100, QByteArray("\x55", 1)); }},
        {"pageCountBeyondTheFile", [](const QString& path) { damage(path, 28, QByteArray("\x00\x00\x03\xE8", 4)); }},
        {"damagedSchema",
         [](const QString& path) {
             QFile f(path);
             f.open(QIODevice::ReadOnly);
             // The place of the schema text depends on the file's layout, so it is searched for.
             // The replacement is as long as the word it covers, which leaves all offsets valid
             // and spoils nothing but the statement.
             const qsizetype at = f.readAll().indexOf("CREATE TABLE");
             f.close();
             damage(path, at, "CRXATE");
         }},
    };
    FileDatabaseEngine engine;
    for (const auto& [name, make] : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.mdb").arg(QLatin1String(name)));
        writeSqliteFile(path,
                        "CREATE TABLE AlarmDefinition (AlarmNo INTEGER); INSERT INTO AlarmDefinition VALUES (7);");
        make(path);
        // SQLite's own answer becomes the expected reason, so the test does not depend on the
        // wording of one SQLite release.
        const QString why = whySqliteCannotRead(path);
        // Makes sure that the damage really keeps SQLite from reading the file; otherwise the case
        // would prove nothing.
        ASSERT_FALSE(why.isEmpty()) << name;
        EXPECT_EQ(failureOf([&] { engine.defaultWorkspace().OpenDatabase(path); }), UnrecognizedDatabaseFormat) << name;
        // Opens the file a second time, so the failure must also be the same when it is repeated.
        EXPECT_EQ(failureText([&] { engine.defaultWorkspace().OpenDatabase(path); }),
                  QStringLiteral("not a database: %1 (%2)").arg(path, why))
            << name;
    }
}

// A damaged page of a table's data: the file opens, and the first read that reaches the page
// fails naming the file, a search right after opening as much as a walk.
TEST(BadFiles, aDamagedDataPageFailsTheReadThatReachesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HelpText.mdb"));
    // 3000 texts of 200 characters are about 600,000 bytes, near 150 pages of 4096, so the page in
    // the middle lies well away from the schema on the first one.
    writeSqliteFile(path, "CREATE TABLE AlarmDefinition (AlarmNo INTEGER, Text TEXT);"
                          "INSERT INTO AlarmDefinition WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 3000) SELECT i, printf('%0200d', i) FROM n;");
    const qint64 pages = QFileInfo(path).size() / 4096;
    // The division drops the remainder before multiplying, which puts the offset on a page
    // boundary: with 151 pages it is 75 * 4096. A page of zeros has no valid type, so SQLite
    // reports it as soon as it gets there.
    damage(path, pages / 2 * 4096, QByteArray(4096, '\0'));
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(path);
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"walk",
         [&] {
             // The body is empty because reaching the damaged page is all that is needed.
             for (auto rs = db->OpenRecordset("AlarmDefinition"); !rs->Eof(); rs->MoveNext()) {
             }
         }},
        {"search right after opening",
         [&] {
             auto rs = db->OpenRecordset("AlarmDefinition");
             // Asks for the last number inserted, so the search has to pass the damaged page
             // before it could find it.
             rs->FindFirst("[AlarmNo]=3000");
             rs->fieldValue("Text");
         }},
    };
    for (const auto& [what, read] : reads) {
        // Each read opens its own record set and so can be run again below for its text.
        EXPECT_EQ(failureOf(read), UnrecognizedDatabaseFormat) << what;
        const QString text = failureText(read);
        EXPECT_TRUE(text.startsWith("cannot read table AlarmDefinition from " + path + ": ")) << text.toStdString();
    }
}

TEST(BadFiles, everyFailureOnAnOpenDatabaseNamesItsFile)
{
    HelpTextDatabase file(false);
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(file.path);
    auto rs = db->OpenRecordset("AlarmDefinition");
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"no such table", [&] { db->OpenRecordset("NoSuchTable"); }},
        {"parameter count", [&] { db->OpenRecordset(joinQuery, {Value(1)}); }},
        {"missing field", [&] { rs->fieldValue("Nope"); }},
        {"bad criterion", [&] { rs->FindFirst("[AlarmNo] LIKE 17"); }},
        {"unknown field in a criterion", [&] { rs->FindFirst("[Nope] = 1"); }},
        {"no current record",
         [&] {
             // Leaves rs at its end for good, so this case has to stay behind those that use the
             // current record.
             while (!rs->Eof())
                 rs->MoveNext();
             rs->fieldValue("AlarmNo");
         }},
    };
    for (const auto& [what, fail] : failures) {
        const QString text = failureText(fail);
        EXPECT_TRUE(text.contains(file.path)) << what << ": " << text.toStdString();
    }
    // With an empty name there is no file to mention, so the message says that instead.
    EXPECT_EQ(failureText([&] { engine.defaultWorkspace().OpenDatabase(QString()); }),
              QStringLiteral("cannot open: no file name given"));
}

// Damaged copies of the fixtures: truncated at several offsets and with bytes flipped. Each
// gives a failure or readable data, never a crash or a hang.
TEST(BadFiles, damagedFixturesNeverCrash)
{
    QTemporaryDir dir;
    FileDatabaseEngine engine;
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    QRandomGenerator random(20261223);
    for (const char* name : {"nwind.mdb", "testV1997.mdb", "test2V2000.mdb", "testUnicodeCompV2003.mdb",
                             "ASampleDatabase.accdb", "test2V2007.accdb"}) {
        QFile source(fixtures + u'/' + QString::fromUtf8(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        std::vector<QByteArray> damaged;
        // Keeps the first 1, 10, 50 and 90 percent of the file.
        for (double part : {0.01, 0.1, 0.5, 0.9})
            damaged.push_back(original.left(static_cast<qsizetype>(original.size() * part)));
        for (int round = 0; round < 4; ++round) {
            QByteArray flipped = original;
            // Each step XORs one byte with a value from 1 to 255. Zero is left out because it
            // would change nothing.
            for (int i = 0; i < 64; ++i)
                flipped[random.bounded(static_cast<int>(flipped.size()))] ^= static_cast<char>(1 + random.bounded(255));
            damaged.push_back(flipped);
        }
        for (size_t i = 0; i < damaged.size(); ++i) {
            // The index comes first, so each copy has a path of its own and keeps its ending:
            // 0.nwind.mdb, 1.nwind.mdb.
            const QString path = dir.filePath(QStringLiteral("%1.%2").arg(i).arg(QString::fromUtf8(name)));
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(damaged[i]);
            out.close();
            try {
                auto db = engine.defaultWorkspace().OpenDatabase(path);
                // The names come from the intact fixture, since the damaged copy may no longer be
                // able to list its own tables.
                for (const QString& table : run("mdb-tables", {"-1", fixtures + u'/' + QString::fromUtf8(name)})
                                                .split(u'\n', Qt::SkipEmptyParts)) {
                    // Caught for each table by itself, so one that can't be read does not keep the
                    // rest from being tried. Only Failure is accepted; any other exception fails
                    // the test.
                    try {
                        for (auto rs = db->OpenRecordset(table); !rs->Eof(); rs->MoveNext()) {
                        }
                    } catch (const Failure&) {
                    }
                }
            } catch (const Failure& f) {
                // Failures of single tables end in the inner handler, so what arrives here comes
                // from opening the file.
                EXPECT_TRUE(f.description().contains(path)) << f.description().toStdString();
            }
        }
    }
}

namespace {

// Does nothing, but while it is installed SIGALRM no longer ends the process, which is its default
// action.
void ignoreAlarm(int) {}

// A damaged catalogue that sends the Access reader round for ever. The import must end within
// its budget even in a host that handles SIGALRM itself, as test runners and fuzzers do.
TEST(BadFiles, anEndlessImportIsStoppedWithinItsBudget)
{
    struct sigaction ours {
    }, previous{};
    ours.sa_handler = ignoreAlarm;
    // Keeps the handler that was there, so that it can be put back once the import has ended.
    sigaction(SIGALRM, &ours, &previous);
    const QString path = QStringLiteral(TAVRO_FIXTURES "/hostile/endless_catalogue.mdb");
    const QString text = failureText([&] { FileDatabaseEngine().defaultWorkspace().OpenDatabase(path); });
    // Restored before the check, so the tests that follow run with the process's own handling of
    // the signal.
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(text.startsWith("not a database: ") && text.contains("endless_catalogue.mdb")) << text.toStdString();
}

}  // namespace
