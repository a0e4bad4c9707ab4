// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/failure.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (const QString& s : l)
        *os << "\n  \"" << s.toStdString() << '"';
    *os << " }";
}

namespace tavro::testing {

// The order of every call the fakes receive, one line each ("footer.key(7).enabled=false"),
// and failure injection: the k-th call of a named operation throws, once or from then on.
class CallLog {
public:
    enum class Injection { Once, FromThenOn };

    // Records a call and throws the injected failure when this is a chosen call.
    void call(const QString& operation, const QString& line);
    void failOn(const QString& operation, int k, Injection mode = Injection::Once) { failure_ = {operation, k, mode}; }
    void clearFailure() { failure_.reset(); }
    int injected() const { return injected_; }  // failures thrown so far
    static QString injectedDescription(const QString& operation, int k)
    {
        return QStringLiteral("injected failure of %1 #%2").arg(operation).arg(k);
    }

    QStringList lines;
    std::map<QString, int> counts;  // calls per operation
    // Lines that start with a prefix, in order.
    QStringList matching(const QString& prefix) const;
    void clear() { lines.clear(); }

private:
    struct Failing {
        QString operation;
        int k;
        Injection mode;
    };
    std::optional<Failing> failure_;
    int injected_ = 0;
};

}  // namespace tavro::testing
