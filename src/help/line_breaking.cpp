// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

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

// Whether a grapheme cluster surely begins at `c` after `before`: c is a character of the
// first scripts (Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic letters, digits, signs,
// blanks) that is no mark, control or format character, so nothing extends a cluster into it,
// and `before` neither prepends itself to what follows nor joins emoji (ZWJ).
bool surelyStartsCluster(QChar before, QChar c)
{
    const char16_t u = c.unicode(), b = before.unicode();
    if (u >= 0x0700 || (b >= 0x0600 && b <= 0x0605) || b == 0x06DD || b == 0x200D || before.isSurrogate())
        return false;
    if (u < 0x0300)  // no marks below the combining diacritics
        return u >= 0x20 && !(u >= 0x7F && u <= 0x9F) && u != 0xAD;
    return !c.isMark() && c.category() != QChar::Other_Format;
}

QString withClustersCut(const QString& line)
{
    if (line.size() <= longestCluster)
        return line;
    // Most lines have a sure cluster start at least every longestCluster characters, and no
    // cluster to cut.
    qsizetype sinceStart = 1;
    for (qsizetype i = 1; i < line.size() && sinceStart <= longestCluster; ++i)
        sinceStart = surelyStartsCluster(line[i - 1], line[i]) ? 1 : sinceStart + 1;
    if (sinceStart <= longestCluster)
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

// A line is laid out for reading widths in windows of this many characters, doubled while the
// text area is wider than the window.
constexpr qsizetype firstWindow = 512;
// Boundaries looked at in a layout before the wrap gives up on it and measures.
constexpr int layoutBudget = 64;
// Prefixes measured between two boundaries of the layout before the wrap gives up on it.
constexpr qsizetype measuredGap = 4;

// A window of a line laid out once, and where the line being broken, a rest of that line,
// begins in it.
struct LaidOutLine {
    std::unique_ptr<TextLayout> layout;
    QString text;
    qsizetype at = 0;
};

// Whether the text runs in one direction, and which: every piece of it then runs in that
// direction in the runs of the whole, and its pen positions follow its characters without a
// jump. Not when it holds letters of both directions, numbers or mirrored brackets among
// right-to-left letters, direction controls, or what the layout places by where it stands or
// breaks at (tabs and other controls, format characters, line and paragraph separators); nor
// when every character of it joins its neighbours, so that no piece of it could be read.
std::optional<bool> rightToLeftThroughout(QStringView text)
{
    bool leftToRight = false, rightToLeft = false, numbers = false, mirrored = false, separate = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL: leftToRight = true; break;
        case QChar::DirR:
        case QChar::DirAL: rightToLeft = true; break;
        case QChar::DirEN: numbers = true; break;
        case QChar::DirAN:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return std::nullopt;
        default: break;
        }
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return std::nullopt;
        default: break;
        }
        mirrored = mirrored || QChar::hasMirrored(c);
        separate = separate || (QChar::joiningType(c) == QChar::Joining_None && !QChar::isMark(c));
    }
    if (!separate || (rightToLeft && (leftToRight || numbers || mirrored)))
        return std::nullopt;
    return rightToLeft;
}

// Whether nothing of the layout's shaping reaches across the boundary before the character at
// k (0 < k < size), so that a piece that begins or ends there is shaped within the line as it
// is alone. A kerning pair, a ligature or an attachment that takes in two neighbours changes
// the advance of the first of them in the text's order; so the character before the boundary
// is one that joins nothing (a blank, a Latin, Greek or Cyrillic letter, a digit, a sign) and
// advances within the line exactly as it does alone, and the one after it is no mark to sit
// on it.
bool separatesAt(LaidOutLine& laidOut, qsizetype k)
{
    const QChar before = laidOut.text[k - 1], after = laidOut.text[k];
    if (before.isSurrogate() || after.isSurrogate() || before.isMark() || after.isMark() ||
        before.joiningType() != QChar::Joining_None)
        return false;
    return laidOut.layout->keepsOwnAdvance(k - 1);
}

enum class Reading { Fits, Breaks, Unknown, TooShort };

// The longest fitting prefix of L read from the layout of the line it is the rest of: Fits,
// Breaks with a prefix that breaks L where the longest fitting one does, TooShort when the
// window ends before a prefix that is too wide, Unknown when the layout cannot tell.
//
// Where the layout separates at two boundaries, the piece between them is as wide within the
// line as alone, and a prefix that ends at such a boundary is at least as wide as every shorter
// one that does. So when the prefix to one such boundary fits and the prefix to the next one
// does not, the longest fitting prefix ends between the two; when no blank lies between them
// either, it breaks at the last blank before the first, wherever between them it ends.
std::pair<Reading, qsizetype> readFromLayout(const QString& L, LaidOutLine& laidOut, LineMeasure& measure)
{
    const Twips area = measure.areaWidth();
    const qsizetype end = laidOut.text.size() - laidOut.at;
    const bool wholeRest = end == L.size();
    const auto widthTo = [&](qsizetype k) { return laidOut.layout->width(laidOut.at, laidOut.at + k); };
    const auto separates = [&](qsizetype k) {
        return k == 0 || (k == end ? wholeRest : separatesAt(laidOut, laidOut.at + k));
    };
    if (wholeRest && !(widthTo(end) > area))
        return {Reading::Fits, 0};

    int budget = layoutBudget;
    qsizetype wider = std::clamp(laidOut.layout->reach(laidOut.at, area) - laidOut.at, qsizetype(1), end);
    while (!(separates(wider) && widthTo(wider) > area)) {
        if (wider == end)
            return {Reading::TooShort, 0};
        if (--budget < 0)
            return {Reading::Unknown, 0};
        ++wider;
    }
    qsizetype fitting = wider - 1;
    for (; fitting > 0; --fitting) {
        if (separates(fitting)) {
            if (!(widthTo(fitting) > area))
                break;
            wider = fitting;
        }
        if (--budget < 0)
            return {Reading::Unknown, 0};
    }

    qsizetype lastBlank = fitting;
    while (lastBlank > 1 && L[lastBlank - 1] != u' ')
        --lastBlank;
    bool blankBetween = false;
    for (qsizetype k = fitting + 1; k < wider; ++k)
        blankBetween = blankBetween || L[k - 1] == u' ';
    if (lastBlank > 1 && !blankBetween)
        return {Reading::Breaks, fitting};
    // The longest fitting prefix itself, measured between the two (a prefix of one character
    // counts as fitting).
    if (wider - fitting - 1 > measuredGap)
        return {Reading::Unknown, 0};
    for (qsizetype n = wider - 1; n > fitting; --n)
        if (n == 1 || !measure.wider(L.left(n), 1))
            return {Reading::Breaks, n};
    return {Reading::Breaks, std::max(fitting, qsizetype(1))};
}

// The length of a prefix of L that breaks it where the longest fitting prefix does, empty when
// L fits: read from the layout of the line L is the rest of where that layout can tell, from a
// layout of L's first characters made for it otherwise, and measured where neither can.
std::optional<qsizetype> breakingPrefix(const QString& L, LaidOutLine& laidOut, LineMeasure& measure)
{
    if (laidOut.layout && (laidOut.at >= laidOut.text.size() || (laidOut.at > 0 && !separatesAt(laidOut, laidOut.at))))
        laidOut.layout.reset();
    qsizetype length = firstWindow;
    for (;;) {
        if (!laidOut.layout) {
            QString text = L.left(length);
            const std::optional<bool> rightToLeft = rightToLeftThroughout(text);
            if (!rightToLeft)
                break;
            laidOut.layout = measure.layOut(text, *rightToLeft);
            if (!laidOut.layout)
                break;
            laidOut.text = std::move(text);
            laidOut.at = 0;
        }
        const auto [reading, fitting] = readFromLayout(L, laidOut, measure);
        if (reading == Reading::Fits)
            return std::nullopt;
        if (reading == Reading::Breaks)
            return fitting;
        if (reading == Reading::Unknown)
            break;
        length = std::max(firstWindow, 2 * (laidOut.text.size() - laidOut.at));
        laidOut.layout.reset();
    }
    return longestFittingPrefix(L, measure);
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

    // The layout of the line whose rest is being broken, kept from one display line to the next.
    LaidOutLine laidOut;
    for (int i = 1; i <= count; ++i) {
        const QString L = lines[i - 1];
        if (const std::optional<qsizetype> fitting = breakingPrefix(L, laidOut, measure)) {
            qsizetype n = *fitting;
            const qsizetype m = n;
            while (n > 1 && L[n - 1] != u' ')
                --n;
            // The lines below move down one, the last kept falling off.
            std::move_backward(lines.begin() + i, lines.begin() + limit, lines.begin() + limit + 1);
            if (n > 1) {
                lines[i] = L.mid(n);
                lines[i - 1] = trimBlanks(L.left(n));
            } else {
                lines[i] = L.mid(m);
                lines[i - 1] = L.left(m);
            }
            laidOut.at += n > 1 ? n : m;
            ++count;
        } else {
            laidOut.layout.reset();
        }
        if (count > limit)
            count = limit;
    }
    return static_cast<std::int16_t>(count);
}

}  // namespace tavro
