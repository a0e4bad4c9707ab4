#pragma once

#include "platform/db/sqlite_handle.h"

#include <QString>

namespace tavro {
class OutsideFile;
}

namespace tavro::db {

// Imports every user table of an Access file (Jet 3, Jet 4, ACE) into a new in-memory SQLite
// database, read-only, through mdbtools. The library can misbehave on damaged files, so the
// file is read in a child process with limits on processor time and memory; the parent only
// ever opens the SQLite file the child wrote. The child reads the file the parent opened and
// checked, whatever its name has become since. Throws a Failure naming the file.
SqliteHandle importAccessFile(OutsideFile& file);
// The same for a file by its name, opened as the engine opens databases.
SqliteHandle importAccessFile(const QString& path);

}  // namespace tavro::db
