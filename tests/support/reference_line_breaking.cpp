// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/reference_line_breaking.h"

#include "src/help/help.h"

namespace tavro::testing {

std::optional<qsizetype> downwardSearch(const QString& L, LineMeasure& measure)
{
    if (!measure.wider(L, 1))
        return std::nullopt;
    qsizetype n = L.size();
    while (n > 1 && measure.wider(L.left(n), 1))
        --n;
    return n;
}

std::int16_t referenceBreakHelpText(QString t, std::span<QString> lines, LineMeasure& measure)
{
    const int limit = static_cast<int>(lines.size()) - 1;
    int count = 1;

    // The lines before each LF of a piece are taken; the rest stays in the piece.
    const auto takeLines = [&](QString& piece) {
        qsizetype lf = piece.indexOf(u'\n');
        while (lf >= 0 && count <= limit) {
            lines[count - 1] = piece.left(lf);
            piece = piece.mid(lf + 1);
            ++count;
            lf = piece.indexOf(u'\n');
        }
    };
    const QString crlf = QStringLiteral("\r\n");
    qsizetype pos = t.indexOf(crlf);
    while (pos >= 0 && count <= limit) {
        QString para = t.left(pos);
        t = t.mid(pos + 2);
        takeLines(para);
        lines[count - 1] = para;
        ++count;
        pos = t.indexOf(crlf);
    }
    // The text after the last CR LF is split at its LFs as well, so that no line ever holds a
    // line feed; its last piece is the last line and does not add to the count.
    takeLines(t);
    if (count <= limit)
        lines[count - 1] = t;
    if (count > limit)
        count = limit;

    for (int i = 1; i <= count; ++i) {
        const QString L = lines[i - 1];
        if (const std::optional<qsizetype> fitting = downwardSearch(L, measure)) {
            qsizetype n = *fitting;
            const qsizetype m = n;
            while (n > 1 && L[n - 1] != u' ')
                --n;
            for (int k = limit + 1; k >= i + 2; --k)
                lines[k - 1] = lines[k - 2];
            if (n > 1) {
                lines[i] = L.mid(n);
                lines[i - 1] = trimBlanks(L.left(n));
            } else {
                lines[i] = L.mid(m);
                lines[i - 1] = L.left(m);
            }
            ++count;
        }
        if (count > limit)
            count = limit;
    }
    return static_cast<std::int16_t>(count);
}

}  // namespace tavro::testing
