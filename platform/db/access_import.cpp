// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/db/access_import.h"

#include "platform/process/process_launcher.h"
#include "src/shared/failure.h"
#include "src/shared/outside_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <csignal>

#include <dlfcn.h>

namespace tavro::db {

namespace {

const QString source = QStringLiteral("Tavro.Database");

// The import program: beside the code that runs this (the module, in the folder the package
// installs both into), else where the installed programs find that folder, else this build's.
QString accessImportProgram()
{
    const QString name = QStringLiteral("tavro-access-import");
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&accessImportProgram), &info) && info.dli_fname) {
        const QDir folder = QFileInfo(QFile::decodeName(info.dli_fname)).absoluteDir();
        for (const QString& candidate :
             {folder.filePath(name), folder.filePath(QStringLiteral(TAVRO_INSTALLED_MODULE_FOLDER "/") + name)})
            if (QFileInfo(candidate).isExecutable())
                return QFileInfo(candidate).absoluteFilePath();
    }
    return QStringLiteral(TAVRO_BUILT_ACCESS_IMPORT);
}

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
    // The Access reader runs in a program of its own, which keeps a budget of processor time
    // and memory (a damaged catalogue can make it loop for ever), reading the file checked here
    // through its descriptor, even if another has taken its name since; the launcher waits a
    // little longer than that budget before it ends the program itself.
    process::Launch launch;
    launch.program = accessImportProgram();
    launch.arguments = {QFile::decodeName(target)};
    launch.input = opened.descriptor();
    launch.timeout = std::chrono::seconds(4);
    launch.largestOutput = 512;
    const process::Finished f = process::run(launch);
    if (!f.started)
        throw Failure(CannotOpenDatabase, QStringLiteral("cannot open: %1 (cannot start the import: %2)").arg(path, f.why),
                      source, lcDb);
    if (f.overdue || f.signal == SIGXCPU || f.signal == SIGALRM || f.signal == SIGKILL)
        throw Failure(UnrecognizedDatabaseFormat,
                      QStringLiteral("not a database: %1 (the Access reader did not finish within 1 s)").arg(path),
                      source, lcDb);
    if (!f.succeeded()) {
        const QString why = f.signal != 0   ? QStringLiteral("the Access reader failed on it (signal %1)").arg(f.signal)
                            : f.output.isEmpty() ? QStringLiteral("the Access reader failed on it")
                                                 : QString::fromUtf8(f.output);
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
