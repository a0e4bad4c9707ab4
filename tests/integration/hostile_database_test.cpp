// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Databases from whoever wrote the installation: special files in their place, files padded
// to stretch their work, files in WAL mode on folders the panel must not write to.
#include "tests/support/test_helpers.h"
#include "src/shared/failure.h"
#include "platform/db/access_import_cache.h"
#include "platform/db/file_database_engine.h"
#include "platform/db/sqlite_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

using namespace tavro;
using namespace tavro::db;
using tavro::testing::failureText;
using tavro::testing::writeSqliteFile;

namespace {

using tavro::testing::PrintTo;

const QString thousandCubed =
    QStringLiteral("CREATE TABLE k (i INTEGER);"
                   "INSERT INTO k WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                   "SELECT i FROM n;"
                   "CREATE VIEW Huge AS SELECT a.i AS i FROM k a, k b, k c;");

struct HostileDatabase {
    const char* name;
    void (*make)(const QString& path, const QString& outside);
    const char* says;
};

const HostileDatabase hostileDatabases[] = {
    // Nobody writes to it: SQLite or mdbtools waiting on it would hang the test.
    {"fifo", [](const QString& path, const QString&) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
     "not a regular file"},
    {"devZeroLink", [](const QString& path, const QString&) { QFile::link(QStringLiteral("/dev/zero"), path); },
     "not a regular file"},
    {"folder", [](const QString& path, const QString&) { QDir().mkpath(path); }, "not a regular file"},
    {"linkOutOfTheInstallation",
     [](const QString& path, const QString& outside) {
         writeSqliteFile(outside, QStringLiteral("CREATE TABLE AlarmDefinition (AlarmNo INTEGER);"));
         QFile::link(outside, path);
     },
     "leads outside"},
    {"largerThanAnAccessFileCanBe",
     [](const QString& path, const QString&) {
         writeSqliteFile(path, QStringLiteral("CREATE TABLE t (i INTEGER);"));
         QFile(path).resize((qint64(2048) << 20) + 1);
     },
     "larger than 2048 MB"},
};

class HostileDatabaseFile : public ::testing::TestWithParam<HostileDatabase> {};

TEST_P(HostileDatabaseFile, isRefusedBeforeAnyLibraryOpensItNamingTheFile)
{
    QTemporaryDir installation, elsewhere;
    const QString path = installation.filePath(QStringLiteral("HelpText.mdb"));
    GetParam().make(path, elsewhere.filePath(QStringLiteral("Other.mdb")));
    FileDatabaseEngine engine(std::make_shared<AccessImportCache>(), [&] { return installation.path(); });
    const QString text = failureText([&] { engine.defaultWorkspace().OpenDatabase(path); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("cannot open: ") + path)) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(GetParam().says))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, HostileDatabaseFile, ::testing::ValuesIn(hostileDatabases),
                         [](const auto& info) { return std::string(info.param.name); });

std::int64_t budgetOf(const QString& path)
{
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    return Connection(SqliteHandle(handle), path).statementBudget();
}

// The thousand-cubed view, padded to 2 GB with zeros (truncate), and the same besides with a
// header whose own page count is not valid, so that SQLite counts the file's length.
QString paddedFile(const QTemporaryDir& dir, const QString& name, bool headerClaimsTheLength)
{
    const QString path = dir.filePath(name);
    writeSqliteFile(path, thousandCubed);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return {};
    if (headerClaimsTheLength) {
        f.seek(92);  // version-valid-for no longer matches the change counter
        f.write(QByteArray(4, '\x7F'));
    }
    f.resize(qint64(2) << 30);
    return path;
}

TEST(PaddedDatabase, getsNoMoreWorkThanItsDataNeeds)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.mdb"));
    writeSqliteFile(plain, thousandCubed);
    const std::int64_t budget = budgetOf(plain);
    EXPECT_EQ(budgetOf(paddedFile(dir, QStringLiteral("padded.mdb"), false)), budget);
    const std::int64_t claimed = budgetOf(paddedFile(dir, QStringLiteral("claimed.mdb"), true));
    EXPECT_LE(claimed, 300'000);
    EXPECT_GE(claimed, budget);
}

class PaddedView : public ::testing::TestWithParam<bool> {};

TEST_P(PaddedView, isStoppedByItsBudgetNamingTheFile)
{
    QTemporaryDir dir;
    const QString padded = paddedFile(dir, QStringLiteral("HelpText.mdb"), GetParam());
    FileDatabaseEngine engine;
    auto db = engine.defaultWorkspace().OpenDatabase(padded);
    const QString text = failureText([&] {
        for (auto rs = db->OpenRecordset(QStringLiteral("Huge")); !rs->Eof(); rs->MoveNext()) {
        }
    });
    EXPECT_TRUE(text.contains(QStringLiteral("needs more work than its budget allows"))) << text.toStdString();
    EXPECT_TRUE(text.contains(padded)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Paddings, PaddedView, ::testing::Values(false, true), [](const auto& info) {
    return std::string(info.param ? "headerClaimsTheLength" : "truncated");
});

// A database left in WAL mode by the program that made it: read as it lies, on a folder the
// panel may not write to, and nothing is written beside it. (As root, chmod stops no write,
// so the test looks for what would have been written.)
TEST(WalModeDatabase, isReadWithoutWritingBesideIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HelpText.mdb"));
    writeSqliteFile(path, QStringLiteral("PRAGMA journal_mode=WAL;"
                                         "CREATE TABLE AlarmDefinition (AlarmNo INTEGER);"
                                         "INSERT INTO AlarmDefinition VALUES (7), (12);"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(f.read(20).at(18), 2) << "the fixture is not in WAL mode";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    {
        FileDatabaseEngine engine;
        auto rs = engine.defaultWorkspace().OpenDatabase(path)->OpenRecordset(QStringLiteral("AlarmDefinition"));
        int rows = 0;
        for (; !rs->Eof(); rs->MoveNext())
            ++rows;
        EXPECT_EQ(rows, 2);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("HelpText.mdb")});
}

// The endless catalogue, padded with whole pages: its import is stopped within the same fixed
// budget, which padding does not stretch.
TEST(PaddedAccessFile, anEndlessImportIsStoppedWithinTheSameBudget)
{
    QTemporaryDir dir;
    const QString padded = dir.filePath(QStringLiteral("endless.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRO_FIXTURES "/hostile/endless_catalogue.mdb"), padded));
    QFile(padded).resize(qint64(400) << 20);
    const QString text = failureText([&] { FileDatabaseEngine().defaultWorkspace().OpenDatabase(padded); });
    EXPECT_EQ(text, QStringLiteral("not a database: %1 (the Access reader did not finish within 1 s)").arg(padded));
}

}  // namespace
