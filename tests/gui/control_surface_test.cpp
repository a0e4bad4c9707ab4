// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// What is drawn on a control's own surface stays on it through repaints, until it is cleared,
// and keeps within the surface: a part that a smaller surface cut off does not come back when
// the surface grows again.
#include "platform/qt/control_widget.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace tavro::qt {
namespace {

using tavro::testing::PrintTo;

constexpr Colour white = 0xFFFFFF, background = 0x000080;

struct SurfaceCase {
    const char* name;
    std::function<void(ControlWidget&)> after;  // what happens after a line across the surface
    QRgb atTen, atSixty;  // the line's pixels at x 10 and x 60
};

class ControlSurface : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(ControlSurface, keepsWhatIsDrawnWithinItself)
{
    const SurfaceCase& c = GetParam();
    PanelContext context;  // 15 twips to the pixel
    ControlWidget surface(context, QStringLiteral("Surface"));
    surface.resize(100, 50);
    surface.show();
    surface.setBackColor(background);
    surface.drawLine(0, 300, 1485, 300, white, true);  // y 20, x 0 to 99
    c.after(surface);
    surface.resize(100, 50);
    const QImage picture = surface.grab().toImage();
    EXPECT_EQ(picture.pixel(10, 20), c.atTen);
    EXPECT_EQ(picture.pixel(60, 20), c.atSixty);
    EXPECT_EQ(picture.pixel(60, 30), toQColor(background).rgb());
}

const QRgb line = toQColor(white).rgb(), back = toQColor(background).rgb();

INSTANTIATE_TEST_SUITE_P(
    Drawing, ControlSurface,
    ::testing::Values(SurfaceCase{"staysThroughARepaint", [](ControlWidget& s) { s.grab(); }, line, line},
                      SurfaceCase{"goesWhenCleared", [](ControlWidget& s) { s.clearDrawing(); }, back, back},
                      SurfaceCase{"staysCutWhereASmallerSizeCutIt", [](ControlWidget& s) { s.resize(40, 50); }, line,
                                  back}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::qt
