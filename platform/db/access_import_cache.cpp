// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/db/access_import_cache.h"

#include "platform/db/access_import.h"
#include "platform/db/sqlite_database.h"

#include "src/shared/outside_file.h"

namespace tavro::db {

// Looks the open file up by real path, size and modification time, so a changed file gets a new
// key and a new import while the earlier entry stays in the map.
std::shared_ptr<Connection> AccessImportCache::connection(OutsideFile& file)
{
    const Key key{file.realPath(), file.size(), file.modified()};
    std::lock_guard lock(mutex_);
    if (auto it = imports_.find(key); it != imports_.end())
        return it->second;
    // The lock is held during the import, so a second caller waits and then finds the entry. If
    // the import throws, nothing is stored and the next call tries again.
    auto connection = std::make_shared<Connection>(importAccessFile(file), file.path());
    imports_[key] = connection;
    return connection;
}

}  // namespace tavro::db
