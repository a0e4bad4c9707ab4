// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Line breaking against the downward search it replaces: prefix widths that are not monotone,
// estimates that are wrong, texts of every kind of line end, paragraphs of any length.
#include "help_fixture.h"
#include "tests/support/reference_line_breaking.h"

#include <functional>

namespace tavro::testing {
namespace {

// Prefix widths by the prefix's length, against a line width; the layout's estimate is the
// true count moved by a model of its own.
struct ModelMeasure : LineMeasure {
    std::function<Twips(qsizetype)> prefixWidth;
    std::function<qsizetype(qsizetype)> estimateFrom;
    Twips lineWidth = 0;
    int measurements = 0;

    bool wider(const QString& text, float times) override
    {
        ++measurements;
        return prefixWidth(text.size()) > times * lineWidth;
    }
    qsizetype fittingEstimate(const QString& text) override
    {
        qsizetype n = 0;
        while (n < text.size() && prefixWidth(n + 1) <= lineWidth)
            ++n;
        return estimateFrom(n);
    }
    // The model gives widths of a line's prefixes, not of pieces within it: every line is
    // measured.
    std::unique_ptr<TextLayout> layOut(const QString&, bool) override { return nullptr; }
    Twips areaWidth() override { return lineWidth; }
};

struct WidthModel {
    const char* name;
    std::function<Twips(qsizetype)> prefixWidth;
};

// Additive; kerning pairs that pull every third letter in; Arabic-like, where every fifth
// letter makes its prefix narrower than the one before it; alternating wide and narrow.
const WidthModel widthModels[] = {
    {"additive", [](qsizetype n) { return Twips(10 * n); }},
    {"kerning", [](qsizetype n) { return Twips(10 * n - 4 * (n / 3)); }},
    {"joining", [](qsizetype n) { return Twips(9 * n - (n % 5 == 0 ? 15 : 0)); }},
    {"alternating", [](qsizetype n) { return Twips(n % 2 ? 7 * n + 20 : 7 * n); }},
};

struct EstimateModel {
    const char* name;
    std::function<qsizetype(qsizetype)> move;
};

const EstimateModel estimateModels[] = {
    {"exact", [](qsizetype n) { return n; }},
    {"oneShort", [](qsizetype n) { return n - 1; }},
    {"oneOver", [](qsizetype n) { return n + 1; }},
    {"threeOver", [](qsizetype n) { return n + 3; }},
    {"farShort", [](qsizetype n) { return n - 60; }},
    {"farOver", [](qsizetype n) { return n + 60; }},
    {"nothing", [](qsizetype) { return qsizetype(0); }},
    {"everything", [](qsizetype) { return qsizetype(1) << 40; }},
};

class PrefixSearch : public ::testing::TestWithParam<std::tuple<WidthModel, EstimateModel>> {};

TEST_P(PrefixSearch, findsWhatTheDownwardSearchFindsAtEveryWidth)
{
    const auto& [widths, estimates] = GetParam();
    for (const qsizetype length : {1, 2, 3, 40, 255, 256, 257, 300, 700, 2000}) {
        const QString L(length, u'a');
        for (Twips w = 0; w <= 1200; w += 3) {
            ModelMeasure m;
            m.prefixWidth = widths.prefixWidth;
            m.estimateFrom = estimates.move;
            m.lineWidth = w;
            const std::optional<qsizetype> expected = downwardSearch(L, m);
            ASSERT_EQ(longestFittingPrefix(L, m), expected) << "length " << length << ", width " << w;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PrefixSearch,
                         ::testing::Combine(::testing::ValuesIn(widthModels), ::testing::ValuesIn(estimateModels)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Texts of short words and every kind of line end (CR LF, LF, a lone CR, LF CR), broken at
// widths of a few words: the same lines as the reference, however the text runs over 100 lines.
TEST(LineBreaking, splitsAndWrapsAsTheReference)
{
    const QStringList pieces{"ab", "c", "defg", " ", "  ", "\r\n", "\n", "\r", "\n\r", "\r\n\r\n", "hijklmnopq"};
    ModelMeasure m;
    m.prefixWidth = widthModels[1].prefixWidth;
    m.estimateFrom = estimateModels[3].move;
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QString text;
        quint32 x = seed;
        for (int k = 0; k < static_cast<int>(seed % 7) * 40; ++k) {
            x = x * 1103515245u + 12345u;
            text += pieces[static_cast<int>((x >> 16) % static_cast<quint32>(pieces.size()))];
        }
        m.lineWidth = static_cast<Twips>(20 + seed % 90);
        std::array<QString, 101> expected, lines;
        const std::int16_t expectedCount = referenceBreakHelpText(text, expected, m);
        ASSERT_EQ(breakHelpText(text, lines, m), expectedCount) << "seed " << seed;
        for (int i = 0; i < expectedCount; ++i)
            ASSERT_EQ(lines[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                << "seed " << seed << ", line " << i + 1;
    }
}

TEST(PrefixSearch, aGoodEstimateNeedsAHandfulOfMeasurements)
{
    ModelMeasure m;
    m.prefixWidth = widthModels[2].prefixWidth;
    m.estimateFrom = estimateModels[0].move;
    m.lineWidth = 1000;
    EXPECT_EQ(longestFittingPrefix(QString(300, u'a'), m), 111);
    EXPECT_LE(m.measurements, 5);
}

// A font that kerns "AV": within a line, and in a text measured alone, an A before a V advances
// 4 instead of 10. A piece ending between the two is wider alone than within the line, and the
// line's layout says so by the A's advance.
struct KerningFont : LineMeasure {
    Twips lineWidth = 0;
    static bool kerned(const QString& t, qsizetype i) { return t[i] == u'A' && i + 1 < t.size() && t[i + 1] == u'V'; }
    static Twips alone(const QString& t)
    {
        Twips w = 0;
        for (qsizetype i = 0; i < t.size(); ++i)
            w += kerned(t, i) ? 4 : 10;
        return w;
    }
    bool wider(const QString& t, float times) override { return alone(t) > times * lineWidth; }
    qsizetype fittingEstimate(const QString& t) override
    {
        qsizetype n = 0;
        while (n < t.size() && alone(t.left(n + 1)) <= lineWidth)
            ++n;
        return n;
    }
    std::unique_ptr<TextLayout> layOut(const QString& line, bool) override
    {
        struct Kerned : TextLayout {
            QString text;
            Twips width(qsizetype from, qsizetype to) override
            {
                Twips w = 0;
                for (qsizetype i = from; i < to; ++i)
                    w += kerned(text, i) ? 4 : 10;
                return w;
            }
            bool keepsOwnAdvance(qsizetype i) override { return !kerned(text, i); }
            qsizetype reach(qsizetype from, Twips w) override
            {
                qsizetype to = from;
                while (to < text.size() && width(from, to + 1) <= w)
                    ++to;
                return to;
            }
        };
        auto layout = std::make_unique<Kerned>();
        layout->text = line;
        return layout;
    }
    Twips areaWidth() override { return lineWidth; }
};

// The layout's widths are read only where it shapes a piece as the piece is shaped alone: at
// every width, the lines of the downward search, for words and tokens full of kerned pairs.
TEST(PrefixSearch, aKernedPairIsMeasuredAndNotReadFromTheLayout)
{
    for (const QString& text :
         {QString(QStringLiteral("AVAVVA")).repeated(60), QStringLiteral("AV VA AAV VAV ").repeated(30),
          QStringLiteral("AVA  VVAAV AV").repeated(25)}) {
        for (Twips w = 5; w <= 700; w += 1) {
            KerningFont font;
            font.lineWidth = w;
            std::array<QString, 101> expected, lines;
            const std::int16_t expectedCount = referenceBreakHelpText(text, expected, font);
            ASSERT_EQ(breakHelpText(text, lines, font), expectedCount) << "width " << w;
            for (int i = 0; i < expectedCount; ++i)
                ASSERT_EQ(lines[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                    << "width " << w << ", line " << i + 1;
        }
    }
}

// A paragraph far longer than a hundred lines can show, without any line break: a hundred
// lines of 1050 characters, each found with a few measurements.
TEST(TextView, aParagraphOfTenMillionCharactersGivesAHundredFullLines)
{
    HelpFixture f;
    f.alarms[0].function = QString(10'000'000, u'x');
    f.create();
    ASSERT_EQ(f.state().ZeilenAnzahl, 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(f.state().Zeilen[static_cast<size_t>(i)], QString(1050, u'x')) << "line " << i + 1;
    EXPECT_LE(f.kit.surfaces.front()->measurements, 100 * 8);
    EXPECT_TRUE(f.tm.env.reports.empty());
}

// Five thousand characters of words in one paragraph: the same lines as the downward search.
TEST(TextView, aLongParagraphOfWordsWrapsAsTheDownwardSearchDoes)
{
    QString text;
    for (int i = 0; text.size() < 5000; ++i)
        text += QStringLiteral("word%1 ").arg(i * 7919 % 1000) + (i % 9 == 0 ? QStringLiteral("MWMW ") : QString());
    HelpFixture f;
    f.alarms[0].function = text;
    f.create();

    // The fake font of the fixture's surface.
    struct FakeFont : LineMeasure {
        Twips lineWidth = 0;
        Twips scale = 0;
        bool wider(const QString& t, float times) override
        {
            Twips w = 0;
            for (QChar c : t)
                w += RecordingSurface::advance(c) * scale;
            return w > times * lineWidth;
        }
        qsizetype fittingEstimate(const QString&) override { return 1; }
        std::unique_ptr<TextLayout> layOut(const QString&, bool) override { return nullptr; }
        Twips areaWidth() override { return lineWidth; }
    } font;
    font.lineWidth = f.line(1).width();
    font.scale = static_cast<Twips>(f.kit.surfaces.front()->fontSize() / 10.0);
    std::array<QString, 101> expected;
    const std::int16_t count = referenceBreakHelpText(text, expected, font);
    ASSERT_EQ(f.state().ZeilenAnzahl, count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(f.state().Zeilen[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << "line " << i + 1;
}

}  // namespace
}  // namespace tavro::testing
