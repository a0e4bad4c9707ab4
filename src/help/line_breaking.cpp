#include "src/help/line_breaking.h"

#include "src/help/help.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tavro {

namespace {

// A line is laid out for the estimate in pieces of this many characters, doubled while the
// layout puts (nearly) the whole piece on the line.
constexpr qsizetype firstPiece = 128;
// A fitting prefix is the longest when the next two longer prefixes do not fit. Prefix widths
// are not monotone (an Arabic letter's isolated form joins its neighbour and narrows, kerning
// pairs pull letters together), but no letter narrows its prefix by more than it adds twice.
constexpr int provingMisses = 2;
// Measurements around the estimate before the search gives up on proving it and measures
// every prefix downwards instead.
constexpr int proofBudget = 24;

// A grapheme cluster (a letter with all its marks, a sequence of joined symbols) is shaped as
// one, at a cost that grows with the square of its length: 20,000 combining marks on one
// letter cost seconds at every measurement, and lines full of clusters of a few hundred marks
// still cost seconds a text. Text in any script needs no more than 31 code points in one (a
// letter and the 30 marks that Unicode's stream-safe text allows), so a longer cluster is cut
// to its first longestCluster code points, for the measuring and for the line shown.
constexpr qsizetype longestCluster = 32;

QString withClustersCut(const QString& line)
{
    if (line.size() <= longestCluster)
        return line;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
    QString cut;
    qsizetype kept = 0;  // line is in cut up to here, or is to be
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; start = end, end = clusters.toNextBoundary()) {
        if (end - start <= longestCluster)
            continue;
        // The end of its first longestCluster code points, if it has more.
        qsizetype at = start;
        for (qsizetype points = 0; at < end && points < longestCluster; ++points)
            at += line[at].isHighSurrogate() && at + 1 < end && line[at + 1].isLowSurrogate() ? 2 : 1;
        if (at == end)
            continue;
        cut += QStringView(line).sliced(kept, at - kept);
        kept = end;
    }
    if (kept == 0)
        return line;
    cut += QStringView(line).sliced(kept);
    return cut;
}

// The downward search itself, for a line whose estimate could not be proven: from the line's
// end, or for a long line from the first piece twice as wide as the text area (no later
// character narrows a prefix back by a whole line), so the rest of a long line is never shaped.
std::optional<qsizetype> downwardsBelowTheLine(const QString& L, LineMeasure& measure, bool tooWide)
{
    const qsizetype length = L.size();
    qsizetype bound = std::min(length, firstPiece);
    while (bound < length && !measure.wider(L.left(bound), 2))
        bound = std::min(length, bound * 2);
    if (bound == length && !tooWide && !measure.wider(L, 1))
        return std::nullopt;
    qsizetype n = bound - 1;
    while (n > 1 && measure.wider(L.left(n), 1))
        --n;
    return n;
}

}  // namespace

std::optional<qsizetype> longestFittingPrefix(const QString& L, LineMeasure& measure)
{
    const qsizetype length = L.size();
    // A line that is not longer than a piece is measured whole first, as most lines fit; a
    // longer one is too wide when two prefixes in a row below its end are.
    bool tooWide = false;
    if (length <= firstPiece) {
        if (!measure.wider(L, 1))
            return std::nullopt;
        tooWide = true;
    }
    if (length == 1)
        return 1;

    // A prefix of one character counts as fitting even when it does not.
    const auto fits = [&](qsizetype n) {
        if (n == length && tooWide)
            return false;
        return n == 1 || !measure.wider(L.left(n), 1);
    };
    int budget = proofBudget;
    // The longest fitting prefix from a fitting one upwards: proven by two misses in a row, or
    // by the end of the line. Nothing when the budget is out.
    const auto upwardsFrom = [&](qsizetype last) -> std::optional<qsizetype> {
        int misses = 0;
        for (qsizetype n = last + 1; n <= length && misses < provingMisses; ++n) {
            if (--budget < 0)
                return std::nullopt;
            if (fits(n)) {
                last = n;
                misses = 0;
            } else {
                ++misses;
            }
        }
        return last;
    };

    qsizetype piece = std::min(length, firstPiece);
    qsizetype estimate = measure.fittingEstimate(L.left(piece));
    while (piece < length && estimate >= piece - provingMisses) {
        piece = std::min(length, piece * 2);
        estimate = measure.fittingEstimate(L.left(piece));
    }
    estimate = std::clamp(estimate, qsizetype(1), length);
    std::optional<qsizetype> found;
    if (fits(estimate)) {
        found = upwardsFrom(estimate);
    } else if (estimate + 1 <= length && fits(estimate + 1)) {
        found = upwardsFrom(estimate + 1);
    } else {
        // The estimate and the prefix after it (or the line's end) are too wide: the first
        // fitting one below is it.
        for (qsizetype n = estimate - 1; n >= 1 && budget-- > 0; --n)
            if (fits(n)) {
                found = n;
                break;
            }
    }
    if (found)
        return found == length ? std::nullopt : found;
    return downwardsBelowTheLine(L, measure, tooWide);
}

std::int16_t breakHelpText(const QString& t, std::span<QString> lines, LineMeasure& measure)
{
    const int limit = static_cast<int>(lines.size()) - 1;
    int count = 1;

    // Only what the kept lines can show is taken of each line: no text area is wider than the
    // screen's 1280 pixels, so more characters than that many lines of one-pixel letters only
    // add letters without width. The text is searched once, front to back.
    const qsizetype shownCharacters = qsizetype(limit) * 1280;
    const auto lineOf = [&](qsizetype from, qsizetype to) {
        return withClustersCut(t.sliced(from, std::min(to - from, shownCharacters)));
    };
    // The lines before each LF between `from` and `to` are taken; `from` moves past each.
    const auto takeLines = [&](qsizetype& from, qsizetype to) {
        qsizetype lf = t.indexOf(u'\n', from);
        while (lf >= 0 && lf < to && count <= limit) {
            lines[count - 1] = lineOf(from, lf);
            from = lf + 1;
            ++count;
            lf = t.indexOf(u'\n', from);
        }
    };
    const QString crlf = QStringLiteral("\r\n");
    qsizetype from = 0;
    qsizetype pos = t.indexOf(crlf);
    while (pos >= 0 && count <= limit) {
        takeLines(from, pos);
        lines[count - 1] = lineOf(from, pos);
        ++count;
        from = pos + 2;
        pos = t.indexOf(crlf, from);
    }
    // The text after the last CR LF is split at its LFs as well, so that no line ever holds a
    // line feed; its last piece is the last line and does not add to the count.
    takeLines(from, t.size());
    if (count <= limit)
        lines[count - 1] = lineOf(from, t.size());
    if (count > limit)
        count = limit;

    for (int i = 1; i <= count; ++i) {
        const QString L = lines[i - 1];
        if (const std::optional<qsizetype> fitting = longestFittingPrefix(L, measure)) {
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

}  // namespace tavro
