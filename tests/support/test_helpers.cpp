// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace tavro::testing {

// Helps tests wait for events, copy directory trees, name cases, capture failures and fill SQLite
// files. The helpers are independent of each other, except that writeSqliteFile prepares an empty
// place and leaves the SQL to runSql.
bool waitUntil(int ms, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from spinning when no events are pending.
        QThread::msleep(5);
    }
    // Looks once more, because the last round of events may have made it true; with ms at 0 this
    // is the only check.
    return done();
}

void copyTree(const QString& from, const QString& to)
{
    // Only files are visited, so a directory without files below it is not created at the target.
    for (QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// " -12.5 mm " becomes "Minus12_5_mm". Different texts can give the same name, such as "a b" and
// "a-b", so cases of one suite need texts that stay distinct.
std::string caseName(const QString& text)
{
    std::string name;
    QString t = text.trimmed();
    if (t.startsWith(u'-'))
        t = QStringLiteral("Minus") + t.mid(1);
    for (const QChar c : t) {
        // Only ASCII letters and digits stay: "Kühl" gives "K_hl", and a leading "Ö" vanishes
        // because no name starts with an underscore.
        if (c.unicode() < 128 && c.isLetterOrNumber())
            name += static_cast<char>(c.unicode());
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string("empty") : name;
}

// Only a Failure is caught; any other exception passes through to the test.
int failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Failure& e) {
        return e.number();
    }
    return 0;
}

QString failureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Failure& e) {
        return e.description();
    }
    return {};
}

void writeSqliteFile(const QString& path, const QString& sql)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Removing the old file first means the statements start without the tables of an earlier run.
    QFile::remove(path);
    runSql(path, sql);
}

void runSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        ADD_FAILURE() << "SQL for " << path.toStdString() << ": " << (error ? error : "?");
    // SQLite allocates the message, so SQLite must free it; after a success the pointer is still
    // null and this does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
}

}  // namespace tavro::testing
