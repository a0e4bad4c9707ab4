// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/support/call_log.h"
#include "src/shared/database.h"

#include <memory>

namespace tavro::testing {

// A database engine that logs every operation into the call log before handing it to a real
// engine, so that any of them can be made to fail: "db.open", "db.openRecordset", "rs.eof",
// "rs.moveNext", "rs.field", "rs.fieldType", "rs.findFirst", "rs.noMatch".
std::unique_ptr<DatabaseEngine> recordingDatabaseEngine(CallLog& log, std::unique_ptr<DatabaseEngine> real);

}  // namespace tavro::testing
