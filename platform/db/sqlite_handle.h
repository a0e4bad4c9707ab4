// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>

struct sqlite3;

namespace tavro::db {

// An open SQLite connection, closed when its owner lets go of it.
struct SqliteCloser {
    void operator()(sqlite3* handle) const noexcept;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

}  // namespace tavro::db
