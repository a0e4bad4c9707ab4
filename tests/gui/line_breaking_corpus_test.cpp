// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Line breaking with the panel's real font against the downward search it replaces: Latin with
// kerning pairs, Cyrillic, Greek, Arabic with and without blanks, mixed scripts and long
// tokens, at every line width from 200 to 1260 pixels in steps of 7.
#include "platform/qt/control_widget.h"
#include "tests/support/reference_line_breaking.h"
#include "tests/support/wrap_corpus.h"

#include <gtest/gtest.h>

#include <QHash>

namespace tavro::qt {
namespace {

// The surface's measurements against a line width, kept per text: the reference search
// measures the same prefixes at every width.
struct SurfaceMeasure : LineMeasure {
    QtSurface& surface;
    QHash<QString, Twips>& widths;
    Twips lineWidth = 0;
    SurfaceMeasure(QtSurface& s, QHash<QString, Twips>& cache) : surface(s), widths(cache) {}

    bool wider(const QString& text, float times) override
    {
        auto known = widths.constFind(text);
        if (known == widths.constEnd())
            known = widths.insert(text, surface.textWidth(text));
        return *known > times * lineWidth;
    }
    qsizetype fittingEstimate(const QString& text) override { return surface.fittingLength(text, lineWidth); }
    std::unique_ptr<TextLayout> layOut(const QString& text, bool rightToLeft) override
    {
        return surface.layOut(text, rightToLeft);
    }
    Twips areaWidth() override { return lineWidth; }
};

struct FontCase {
    const char* name;
    double points;
};

class WrapCorpus : public ::testing::TestWithParam<std::tuple<FontCase, size_t>> {};

TEST_P(WrapCorpus, linesAreThoseOfTheDownwardSearchAtEveryWidth)
{
    PanelContext context;
    ControlWidget widget(context, QStringLiteral("Help"));
    QtSurface surface(
        widget, SurfaceSpec{QStringLiteral("Help"), 19200, 15360, 0,
                            FontSetting{QStringLiteral("Lucida Sans Unicode"), std::get<0>(GetParam()).points, true}});
    QHash<QString, Twips> widths;
    SurfaceMeasure measure(surface, widths);
    const testing::CorpusText& c = testing::wrapCorpus()[std::get<1>(GetParam())];
    for (int pixels = 200; pixels <= 1260; pixels += 7) {
        measure.lineWidth = static_cast<Twips>(pixels) * context.twipsPerPixel;
        std::array<QString, 101> expected, lines;
        const std::int16_t expectedCount = testing::referenceBreakHelpText(c.text, expected, measure);
        const std::int16_t count = breakHelpText(c.text, lines, measure);
        ASSERT_EQ(count, expectedCount) << c.name << " at " << pixels << " px";
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(lines[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
                << c.name << " at " << pixels << " px, line " << i + 1;
    }
}

// The help's font at the design resolution and at 800 by 600.
INSTANTIATE_TEST_SUITE_P(Fonts, WrapCorpus,
                         ::testing::Combine(::testing::Values(FontCase{"design", 18},
                                                              FontCase{"at800", 18 * 0.5859375}),
                                            ::testing::Range(size_t(0), testing::wrapCorpus().size())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    testing::wrapCorpus()[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace tavro::qt
