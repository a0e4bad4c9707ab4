// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/sqlite/statement.h"

#include <QString>

#include <sqlite3.h>

namespace tavro::notify {

// The outbox's SQLite file, shared by the outbox and the escalation store, each with connections
// of their own: how it is opened. Its statements and transactions go through the one SQLite
// wrapper (platform/sqlite/statement.h), which the database engine uses too; every failure is a
// Failure naming the file.

// Opens or creates the file for one connection: write-ahead log, so that the intake, the
// delivery threads and the acknowledgement endpoint work side by side, and every commit on the
// disk before it returns. The caller closes it.
sqlite3* openOutboxFile(const QString& file);

// The statements and transactions of the one SQLite wrapper.
using sqlite::execute;
using sqlite::Query;
using sqlite::Statement;
using sqlite::Transaction;

}  // namespace tavro::notify
