// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace tavro {
class OutsideFile;
}

namespace tavro::db {

class Connection;

// The imports of Access files, one per file version (path, size and modification time), so
// that a file is imported once however many engines open it. The platform owns one and
// hands it to every engine it makes; a test makes a fresh one.
class AccessImportCache {
public:
    // The imported file, importing the open file on first use. Throws a Failure naming it.
    std::shared_ptr<Connection> connection(OutsideFile& file);

private:
    struct Key {
        QString path;
        qint64 size;
        qint64 modified;
        bool operator<(const Key& o) const
        {
            return std::tie(path, size, modified) < std::tie(o.path, o.size, o.modified);
        }
    };
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<Connection>> imports_;
};

}  // namespace tavro::db
