#pragma once

#include "platform/db/sqlite_handle.h"

#include <QString>

namespace tavro::db {

// Imports every user table of an Access file (Jet 3, Jet 4, ACE) into a new in-memory SQLite
// database, read-only, through mdbtools. The library can misbehave on damaged files, so the
// file is read in a child process with limits on time and memory; the parent only ever opens
// the SQLite file the child wrote. Throws a Failure naming the file.
SqliteHandle importAccessFile(const QString& path);

}  // namespace tavro::db
