// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tavro::db {

// A FindFirst criterion: comparisons of a field (bracketed or bare) with a number or a quoted
// text, joined with AND, OR, NOT and parentheses. Anything else is refused with a failure that
// quotes the criterion; field names are checked against the record set's columns, so nothing
// of the criterion reaches SQL text unchecked.
class Criterion {
public:
    // Throws a Failure for an unsupported criterion or an unknown field.
    static Criterion parse(const QString& text, const QStringList& columns);

    // The criterion as an SQL condition over the columns, with its literals as parameters.
    QString toSql(std::vector<Value>& parameters) const;
    // Whether a row meets the criterion, with SQL's rules for null (a null never matches).
    bool matches(const std::vector<Value>& row) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
    QStringList columns_;
};

}  // namespace tavro::db
