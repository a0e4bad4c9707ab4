// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/failure.h"

#include <QString>

#include <functional>
#include <ostream>
#include <string_view>

namespace tavro::testing {

// The failure number a call throws, or 0 when it returns.
int failureOf(const std::function<void()>& call);
// The description of the failure a call throws, or empty when it returns.
QString failureText(const std::function<void()>& call);

// Creates (or replaces) an SQLite file and runs the statements in it; a statement that fails
// fails the running test.
void writeSqliteFile(const QString& path, const QString& sql);
// Runs the statements in an SQLite file as it is; a statement that fails fails the running test.
void runSql(const QString& path, const QString& sql);

// A test case's name made from its data: letters and digits kept, every run of anything else one
// underscore, a leading minus "Minus". Names stay the same from build to build and say which
// case failed.
std::string caseName(const QString& text);

// Copies every file below from, hidden ones too, to the same places below to: an installation a
// test may change.
void copyTree(const QString& from, const QString& to);

// Runs the event loop until done() holds or ms milliseconds have passed; whether it holds.
bool waitUntil(int ms, const std::function<bool()>& done);

// A table's case printed by its name where a test prints its parameter (a failure's "where
// GetParam() = ..."), instead of its bytes: the cases with a name, or else a what. A test file
// brings it in beside its cases with `using tavro::testing::PrintTo;`.
template <class Case>
    requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}
template <class Case>
    requires(requires(const Case& c) { std::string_view(c.what); } && !requires(const Case& c) { c.name; })
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.what;
}

}  // namespace tavro::testing
