// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Text split and wrap on arbitrary text against a fake font whose advances, area width and
// layout estimate come from the input too. The lines are at most the view's 100, hold no line
// feed, and each fits the area unless it is a single character; the longest fitting prefix is
// the one the search that measures every prefix from the whole line downwards finds.
#include "scratch_file.h"

#include "src/help/line_breaking.h"

#include <array>
#include <cstring>

using namespace tavro;

namespace {

// Every character advances 10, "W" and "M" 20, digits `digit`; an estimate off by `skew`.
struct FakeFont : LineMeasure {
    float area = 300;
    float digit = 10;
    int skew = 0;
    int measured = 0;

    float width(const QString& text) const
    {
        float w = 0;
        for (const QChar c : text)
            w += (c == u'W' || c == u'M') ? 20.0f : c.isDigit() ? digit : 10.0f;
        return w;
    }
    bool wider(const QString& text, float times) override
    {
        ++measured;
        return width(text) > times * area;
    }
    qsizetype fittingEstimate(const QString& text) override
    {
        qsizetype n = 0;
        float w = 0;
        while (n < text.size() && (w += width(text.mid(n, 1))) <= area)
            ++n;
        return std::clamp<qsizetype>(n + skew, 0, text.size());
    }
    // The fake font does not shape: a piece is as wide within its line as alone.
    std::unique_ptr<TextLayout> layOut(const QString& line, bool) override
    {
        struct Additive : TextLayout {
            const FakeFont& font;
            QString text;
            Additive(const FakeFont& f, const QString& t) : font(f), text(t) {}
            Twips width(qsizetype from, qsizetype to) override { return font.width(text.mid(from, to - from)); }
            bool keepsOwnAdvance(qsizetype) override { return true; }
            qsizetype reach(qsizetype from, Twips width) override
            {
                qsizetype to = from;
                Twips w = 0;
                while (to < text.size() && (w += font.width(text.mid(to, 1))) <= width)
                    ++to;
                return to;
            }
        };
        return std::make_unique<Additive>(*this, line);
    }
    Twips areaWidth() override { return area; }
};

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    FakeFont font;
    font.area = 20.0f + data[0] * 4.0f;
    font.digit = 1.0f + data[1] % 40;
    font.skew = static_cast<int>(data[2] % 16) - 8;
    const QString text = fuzz::utf8(data + 3, size - 3);

    std::array<QString, 101> lines;
    const std::int16_t count = breakHelpText(text, lines, font);
    check(count >= 1 && count <= 100, "the number of lines is outside 1 to 100");
    for (int i = 0; i < count; ++i) {
        check(!lines[static_cast<size_t>(i)].contains(u'\n'), "a line holds a line feed");
        check(lines[static_cast<size_t>(i)].size() <= 1 || font.width(lines[static_cast<size_t>(i)]) <= font.area,
              "a line of more than one character is wider than the area");
    }

    // The prefix search against the search that measures every prefix downwards.
    const QString first = text.left(text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n'));
    const auto found = longestFittingPrefix(first, font);
    std::optional<qsizetype> expected;
    if (font.width(first) > font.area) {
        qsizetype n = first.size();
        while (n > 1 && font.width(first.left(n)) > font.area)
            --n;
        expected = n;
    }
    check(found == expected, "the longest fitting prefix differs from the downward search");
    return 0;
}
