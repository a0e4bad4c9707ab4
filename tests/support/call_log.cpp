// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/call_log.h"

namespace tavro::testing {

// Counts each call by operation, logs its line if it has one and then throws if the call was
// chosen to fail, so failed calls are logged too.
void CallLog::call(const QString& operation, const QString& line)
{
    const int n = ++counts[operation];
    if (!line.isEmpty())
        lines << line;
    // With k = 2, Once fails only call 2; FromThenOn fails 3, 4 and so on as well.
    if (failure_ && failure_->operation == operation &&
        (failure_->k == n || (failure_->mode == Injection::FromThenOn && n > failure_->k))) {
        ++injected_;
        throw Failure(5, injectedDescription(operation, n), QStringLiteral("Test"));
    }
}

QStringList CallLog::matching(const QString& prefix) const
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

}  // namespace tavro::testing
