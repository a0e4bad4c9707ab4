#include "platform/db/access_import_cache.h"

#include "platform/db/access_import.h"
#include "platform/db/sqlite_database.h"

#include <QDateTime>
#include <QFileInfo>

namespace tavro::db {

std::shared_ptr<Connection> AccessImportCache::connection(const QString& path)
{
    const QFileInfo info(path);
    const Key key{info.canonicalFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
    std::lock_guard lock(mutex_);
    if (auto it = imports_.find(key); it != imports_.end())
        return it->second;
    auto connection = std::make_shared<Connection>(importAccessFile(path), path);
    imports_[key] = connection;
    return connection;
}

}  // namespace tavro::db
