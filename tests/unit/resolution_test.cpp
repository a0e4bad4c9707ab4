// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/recording_controls.h"
#include "test_module.h"

#include <gtest/gtest.h>

using namespace tavro;
using namespace tavro::testing;

namespace {

// Sets the panel's resolution variables, lets the module derive its width and scaling factors from
// them, and checks how controls are then placed and given fonts. HoleAufloesung must run first,
// because PosObjekt scales with the factors it stores in the module's global state. These factors
// last from one call to the next within a test, and some tests rely on that. Controls and
// environment write to one log and one list of reports, so tests clear them before the step they
// look at.
struct Resolution : ::testing::Test {
    TestModule t;
    MGlobal& g() { return t.module->global; }
    // Sets up a left-to-right panel. It can be called again in the same test, and the later call
    // starts from the factors the earlier one left.
    void resolution(const Value& v)
    {
        t.env.setVariable("parameter<.aufloesung>", v);
        t.env.setVariable("Ch-1.param_client<.arabisch>", Value(false));
        g().HoleAufloesung(1280);
    }
    ChildSpec textSpec(double fontSize = 12, int alignment = 0)
    {
        (void)alignment;
        ChildSpec s{.kind = ChildKind::TextControl, .name = QStringLiteral("Line")};
        s.left = 1000;
        s.top = 2000;
        s.width = 4000;
        s.height = 450;
        s.font = FontSetting{QStringLiteral("Lucida Sans Unicode"), fontSize, true};
        return s;
    }
};

}  // namespace

TEST_F(Resolution, effectiveWidthAndFactors)
{
    // The horizontal factor is the width over 1280 and the vertical one the height over 1024: 800
    // gives 800 / 1280 = 0.625 and 600 / 1024 = 0.5859375. Widths of 1600 and 640 and a text that
    // is no number all end up as 1280.
    struct Case {
        Value variable;
        int width;
        float fx, fy;
    } cases[] = {
        {Value(1280), 1280, 1.0f, 1.0f}, {Value(1024), 1024, 0.8f, 0.75f}, {Value(800), 800, 0.625f, 0.5859375f},
        {Value(1600), 1280, 1.0f, 1.0f}, {Value(640), 1280, 1.0f, 1.0f},   {Value("oops"), 1280, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.describe().toStdString());
        // A module for each case, as factors left by the case before could hide a value that was
        // not set.
        TestModule fresh;
        fresh.env.setVariable("parameter<.aufloesung>", c.variable);
        fresh.env.setVariable("Ch-1.param_client<.arabisch>", Value(true));
        fresh.module->global.HoleAufloesung(1280);
        const MGlobal& m = fresh.module->global;
        EXPECT_EQ(m.Aufloesung, c.width);
        EXPECT_EQ(m.AufloesungText, QString::number(c.width));
        EXPECT_FLOAT_EQ(m.FaktorX, c.fx);
        EXPECT_FLOAT_EQ(m.FaktorY, c.fy);
        EXPECT_EQ(m.TwipsProPixelX, 15.0f);
        EXPECT_TRUE(m.Arabisch);
    }
}

TEST_F(Resolution, anUnlistedWidthKeepsTheVerticalFactor)
{
    resolution(Value(1152));
    EXPECT_EQ(g().Aufloesung, 1152);
    EXPECT_FLOAT_EQ(g().FaktorX, 0.9f);
    // The width 1152 has a horizontal factor, 1152 / 1280 = 0.9, but sets no vertical one. In a
    // new module that leaves 0; after a read of 1024 it leaves that width's 0.75.
    EXPECT_FLOAT_EQ(g().FaktorY, 0.0f);
    resolution(Value(1024));
    resolution(Value(1152));
    EXPECT_FLOAT_EQ(g().FaktorY, 0.75f);
}

TEST_F(Resolution, aFailedReadKeepsTheOldWidth)
{
    resolution(Value(1024));
    // The environment keeps its variables under lower-case names. With the entry gone the read
    // fails, which is reported once while the width stays as it was.
    t.env.variables.remove(QStringLiteral("parameter<.aufloesung>"));
    g().HoleAufloesung(1280);
    EXPECT_EQ(g().Aufloesung, 1024);
    EXPECT_EQ(t.env.reportProcedures(), QStringList{QStringLiteral("HoleAufloesung")});
}

TEST_F(Resolution, posObjektScalesGeometryAndFontToThePixelGrid)
{
    resolution(Value(800));
    RecordingText text(t.env.log, textSpec(12));
    // Zeros for the four measures mean that the control's own geometry is scaled.
    g().PosObjekt(&text, 0, 0, 0, 0, FontScaling::Scaled);
    EXPECT_EQ(text.fontClass, QStringLiteral("LSU8"));  // floor(0.5859375 * 12) = 7, raised to 8
    EXPECT_EQ(text.leftValue(), 615.0f);  // floor(1000 * 0.625 / 15) * 15
    // 4000 * 0.625 = 2500, which is 166.7 pixels of 15 twips; 166 whole pixels give 2490. The
    // height goes the same way: 450 * 0.5859375 = 263.7, 17 pixels, 255.
    EXPECT_EQ(text.widthValue(), 2490.0f);
    EXPECT_EQ(text.topValue(), 1170.0f);  // floor(2000 * 0.5859375 / 15) * 15
    EXPECT_EQ(text.heightValue(), 255.0f);
}

TEST_F(Resolution, posObjektAtTheDesignWidthOnlyRebuildsTheFontClass)
{
    resolution(Value(1280));
    RecordingText text(t.env.log, textSpec(18));
    t.env.log.clear();
    g().PosObjekt(&text, 0, 0, 0, 0, FontScaling::Scaled);
    // With both factors at 1 no position or size is written at all; the font class is the one
    // entry in the log.
    EXPECT_EQ(t.env.log.lines, QStringList{QStringLiteral("Line.fontClass=LSU18")});
    // Measures other than zero replace the control's own: the first is the height, the third the
    // top.
    g().PosObjekt(&text, 300, 0, 45, 0, FontScaling::Unchanged);
    EXPECT_EQ(text.heightValue(), 300.0f);
    EXPECT_EQ(text.topValue(), 45.0f);
}

TEST_F(Resolution, rightToLeftPanelsMirrorTextAlignmentOnce)
{
    t.env.setVariable("parameter<.aufloesung>", Value(1280));
    t.env.setVariable("Ch-1.param_client<.arabisch>", Value(true));
    g().HoleAufloesung(1280);
    RecordingText text(t.env.log, textSpec());
    text.alignmentValue = 1;
    g().PosObjekt(&text, 0, 0, 0, 0, FontScaling::Scaled);
    EXPECT_EQ(text.alignmentValue, 4);
    // Placing a control again must not turn the alignment back: 1 becomes 4, and 4 stays 4.
    g().PosObjekt(&text, 0, 0, 0, 0, FontScaling::Scaled);
    EXPECT_EQ(text.alignmentValue, 4);
    // Another kind of control keeps its alignment and gets its font size set instead.
    ChildSpec keySpec{.kind = ChildKind::Key, .name = QStringLiteral("Key")};
    keySpec.font = FontSetting{QStringLiteral("MS Sans Serif"), 8.25, false};
    RecordingKey key(t.env.log, keySpec);
    t.env.log.clear();
    g().PosObjekt(&key, 0, 0, 0, 0, FontScaling::Scaled);
    EXPECT_EQ(t.env.log.lines, QStringList{QStringLiteral("Key.fontSize=8")});
}

TEST_F(Resolution, posObjektReportsEachMissingMemberAndGoesOn)
{
    resolution(Value(1024));
    RecordingContainer header(
        t.env.log,
        ChildSpec{.kind = ChildKind::Header, .name = QStringLiteral("Header"), .width = 19200, .height = 1560});
    g().PosObjekt(&header, 0, 0, 0, 0, FontScaling::Scaled);
    EXPECT_FALSE(t.env.reports.empty());
    // 19200 * 0.8 = 15360 and 1560 * 0.75 = 1170, both whole pixels. The reports made on the way
    // don't stop the sizes from being set.
    EXPECT_EQ(header.widthValue(), 15360.0f);
    EXPECT_EQ(header.heightValue(), 1170.0f);
    t.env.reports.clear();
    g().PosObjekt(nullptr, 0, 0, 0, 0, FontScaling::Unchanged);
    EXPECT_EQ(t.env.reports.size(), 4u);  // one per geometry step
}

TEST_F(Resolution, korrekturTwipPixSnapsDownToThePixelGrid)
{
    resolution(Value(1280));
    EXPECT_EQ(g().KorrekturTwipPix(60, Axis::Horizontal, 15, 15), 60);
    // 70 / 15 is 4.67, cut to 4 pixels or 60 twips; 59 / 15 is 3.93, cut to 3 pixels or 45. An
    // exact multiple stays as it is.
    EXPECT_EQ(g().KorrekturTwipPix(70, Axis::Horizontal, 15, 15), 60);
    EXPECT_EQ(g().KorrekturTwipPix(59, Axis::Horizontal, 15, 15), 45);
    // A value far too large and a pixel size of zero give 0 and are reported instead of throwing.
    // The reports don't match the failures one to one: two calls return 0, and three reports are
    // left.
    EXPECT_EQ(g().KorrekturTwipPix(1e9f, Axis::Horizontal, 15, 15), 0);
    EXPECT_EQ(g().KorrekturTwipPix(60, Axis::Horizontal, 0, 15), 0);
    EXPECT_EQ(t.env.reportProcedures(),
              QStringList({QStringLiteral("KorrekturTwipPix"), QStringLiteral("KorrekturTwipPix"),
                           QStringLiteral("KorrekturTwipPix")}));
}
