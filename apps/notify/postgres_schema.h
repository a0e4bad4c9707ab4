// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/notify/postgres_connection.h"

namespace tavro::notify {

// Makes the shared outbox's tables, indexes and its clock function where they are missing; every
// gateway does it when it opens, one at a time. Throws a Failure naming the database.
void preparePostgresOutbox(PostgresConnection& db);

}  // namespace tavro::notify
