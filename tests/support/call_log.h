#pragma once

#include "tavro/shared/failure.h"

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
// and failure injection: the k-th call of a named operation throws.
class CallLog {
public:
    // Records a call and throws the injected failure when this is the chosen call.
    void call(const QString& operation, const QString& line);
    void failOn(const QString& operation, int k) { failure_ = {operation, k}; }
    void clearFailure() { failure_.reset(); }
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
    std::optional<std::pair<QString, int>> failure_;
};

}  // namespace tavro::testing
