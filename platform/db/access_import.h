// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/db/sqlite_handle.h"

#include <QString>

namespace tavro {
class OutsideFile;
}

namespace tavro::db {

// Imports every user table of an Access file (Jet 3, Jet 4, ACE) into a new in-memory SQLite
// database, read-only, through mdbtools. The library can misbehave on damaged files, so the
// file is read by a program of its own (tavro-access-import, started with posix_spawn, never a
// fork of a process that may run threads) with limits on processor time and memory; this side
// only ever opens the SQLite file it wrote. The program reads the file opened and checked here,
// through its descriptor, whatever its name has become since. Throws a Failure naming the file.
SqliteHandle importAccessFile(OutsideFile& file);
// The same for a file by its name, opened as the engine opens databases.
SqliteHandle importAccessFile(const QString& path);

}  // namespace tavro::db
