// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/check/panel_geometry.h"

#include "src/help/line_breaking.h"
#include "src/packaging/design_layout.h"
#include "src/smsmail/smsmail.h"
#include "platform/hmi/variable_topics.h"

#include <algorithm>

#include <vector>

namespace tavro::check {

namespace {

// A child of the layout for the positioning routine to scale: it keeps what it is given.
class LaidOutChild : public PlacedControl {
public:
    // A spec without a font starts at size 8.25. The type name has two values: text controls
    // answer "VWSIndex" and every other kind answers "Control".
    explicit LaidOutChild(const ChildSpec& spec)
        : left_(spec.left), top_(spec.top), width_(spec.width), height_(spec.height),
          fontSize_(spec.font ? spec.font->size : 8.25),
          typeName_(spec.kind == ChildKind::TextControl ? "VWSIndex" : "Control")
    {
    }
    Twips left() const override { return left_; }
    Twips top() const override { return top_; }
    Twips width() const override { return width_; }
    Twips height() const override { return height_; }
    void setLeft(Twips v) override { left_ = v; }
    void setTop(Twips v) override { top_ = v; }
    void setWidth(Twips v) override { width_ = v; }
    void setHeight(Twips v) override { height_ = v; }
    bool visible() const override { return true; }
    // Visibility, font class and alignment are dropped, so the child stays visible with alignment
    // 0 whatever the routine sets; only position, size and font size can be read back.
    void setVisible(bool) override {}
    QString typeName() const override { return QLatin1String(typeName_); }
    double fontSize() const override { return fontSize_; }
    void setFontSize(double size) override { fontSize_ = size; }
    void setFontClass(const QString&) override {}
    std::int16_t alignment() const override { return 0; }
    void setAlignment(std::int16_t) override {}

private:
    Twips left_, top_, width_, height_;
    double fontSize_;
    // Points at a string literal, so there is nothing to free.
    const char* typeName_;
};

// Returns a reference into the layout's children, so the layout must outlive it. A name and index
// that match no child throw, which also ends PanelGeometry::at.
const ChildSpec& child(const ControlLayout& layout, const QString& name, int index)
{
    for (const ChildSpec& c : layout.children)
        if (c.name == name && c.index == index)
            return c;
    throw Failure(ItemNotFound, QStringLiteral("the Help layout has no child %1(%2)").arg(name).arg(index));
}

}  // namespace

PanelGeometry PanelGeometry::at(InstallationSurvey& survey, int resolution, const QString& fontFamily)
{
    // Goes first, because the factors, twips per pixel and resolution below are read from the
    // module's global state. It changes the survey's module, not a copy.
    survey.useResolution(resolution);
    MGlobal& g = survey.module().global;
    const ControlLayout layout = helpLayout();

    PanelGeometry geometry;
    geometry.resolution = g.Aufloesung;
    geometry.twipsPerPixel = g.TwipsProPixelX;
    // With both factors 1 and 15 twips per pixel this is 19200 / 15 = 1280 by 15360 / 15 = 1024
    // pixels.
    geometry.controlWidth = 19200 * g.FaktorX;
    geometry.controlHeight = 15360 * g.FaktorY;

    // The routine works on a copy of the design values, so the layout stays as designed and the
    // scaled width is read back from the copy.
    LaidOutChild line(child(layout, QStringLiteral("TextAusgabe"), 1));
    g.PosObjekt(&line, 0, 0, 0, 0, FontScaling::Scaled);
    geometry.lineWidth = line.width();
    for (const DetailGroup& group : detailGroups) {
        LaidOutChild value(child(layout, QLatin1String(group.control), 1));
        g.PosObjekt(&value, 0, 0, 0, 0, FontScaling::Scaled);
        geometry.detailLineWidths[QLatin1String(group.control)] = value.width();
    }

    LaidOutChild heading(child(layout, QStringLiteral("Überschrift"), -1));
    g.PosObjekt(&heading, 0, 0, 0, 0, FontScaling::Scaled);
    const Twips footerHeight = 1620 * g.FaktorY;
    geometry.bandTop = heading.top() + heading.height() + 1 * g.TwipsProPixelY;
    // What is left below bandTop after the footer and three pixels. With factors of 1, 15 twips
    // per pixel and a heading that ends at 1200, bandTop is 1215 and the height 15360 - 1215 -
    // 1620 - 45 = 12480.
    geometry.bandHeight = geometry.controlHeight - geometry.bandTop - footerHeight - 3 * g.TwipsProPixelY;

    // The surface measures in the line controls' font at its design size times FaktorY, as
    // the screen build sets it.
    geometry.context_ = std::make_shared<qt::PanelContext>();
    geometry.context_->twipsPerPixel = g.TwipsProPixelX;
    geometry.context_->fontSubstitute = fontFamily;
    // The geometry shares ownership of context, widget and surfaces, so copies of it measure with
    // the same objects; a font changed through one would change the others.
    geometry.widget_ = std::make_shared<qt::ControlWidget>(*geometry.context_, layout.surface.name);
    geometry.surface_ = std::make_shared<qt::QtSurface>(*geometry.widget_, layout.surface);
    geometry.surface_->setFontSize(geometry.surface_->fontSize() * g.FaktorY);
    geometry.surface_->setFontName(child(layout, QStringLiteral("TextAusgabe"), 1).font.value_or(FontSetting{}).name);

    geometry.headingWidth = heading.width();
    SurfaceSpec headingSpec = layout.surface;
    headingSpec.font = child(layout, QStringLiteral("Überschrift"), -1).font;
    geometry.headingSurface_ = std::make_shared<qt::QtSurface>(*geometry.widget_, headingSpec);
    // The size comes from the positioned heading, so FaktorY is not applied here as it is for the
    // line surface.
    geometry.headingSurface_->setFontSize(heading.fontSize());
    return geometry;
}

int PanelGeometry::lineCount(const QString& text, int limit) const
{
    SurfaceAreaMeasure measure(*surface_, lineWidth);
    // Holds limit + 1 entries, 21 for a limit of 20. The limit must not be negative, since the
    // cast would turn it into a huge size.
    std::vector<QString> lines(static_cast<size_t>(limit) + 1);
    return breakHelpText(text, lines, measure);
}

Twips PanelGeometry::textWidth(const QString& text) const { return surface_->textWidth(text); }

Twips PanelGeometry::headingTextWidth(const QString& text) const { return headingSurface_->textWidth(text); }

std::optional<QString> headingRefusal(const std::vector<PanelGeometry>& screens, const QString& heading,
                                      qint64 length)
{
    // The caller's length counts only when it exceeds the heading's own size, which QString gives
    // in UTF-16 units.
    length = std::max<qint64>(length, heading.size());
    const PanelGeometry* narrowest = nullptr;
    for (const PanelGeometry& screen : screens)
        if (!narrowest || screen.resolution < narrowest->resolution)
            narrowest = &screen;
    // Without screens both width checks are skipped and only the request size can refuse the
    // heading.
    if (narrowest) {
        // Whole pixels, rounded down: 9000 twips at 15 per pixel leave room for 600 characters,
        // and 601 are refused.
        const qint64 room = narrowest->pixels(narrowest->headingWidth);
        if (length > room)
            return QStringLiteral("The heading has %1 characters but the heading at %2 pixels has room for %3 at "
                                  "most (characters that show no width count too): shorten it")
                .arg(length)
                .arg(narrowest->resolution)
                .arg(room);
    }
    // Compared in twips, so a heading exactly as wide as its control passes; pixels serve only the
    // message.
    for (const PanelGeometry& screen : screens)
        if (screen.headingTextWidth(heading) > screen.headingWidth)
            return QStringLiteral("At %1 pixels the heading is %2 pixels wide but the heading shows %3 on its one "
                                  "line, so it is cut: shorten it")
                .arg(screen.resolution)
                .arg(screen.pixels(screen.headingTextWidth(heading)))
                .arg(screen.pixels(screen.headingWidth));
    // The English heading is the fault text of every notification request of the fault; the
    // longest key prefix and the largest number make the longest request.
    const QString request = SMSMail::requestText(1, FaultKind{3, 9999}, heading);
    // Measures the encoded bytes of the whole request, not the heading's characters. A payload
    // equal to the limit passes.
    const qsizetype payload = hmi::encodeVariablePayload(Value(request)).size();
    if (payload > hmi::largestVariablePayload)
        return QStringLiteral("A notification request with this heading is %1 bytes, more than the %2 the gateway "
                              "takes, so every request of the fault would be refused: shorten it")
            .arg(payload)
            .arg(hmi::largestVariablePayload);
    return std::nullopt;
}

QSize PanelGeometry::pictureShown(QSize pixels) const
{
    // Keeps a zero height out of the division below; the result is then an invalid QSize.
    if (pixels.isEmpty())
        return {};
    // As the picture view places it: the full width, or the band's height when that is less.
    const double ratio = double(pixels.width()) / pixels.height();
    // Small pictures are enlarged too. For 800 x 600 on a control 19200 wide with a band of 12000,
    // full width needs a height of 14400, so the height becomes 12000 and the width 16000: 1066 x
    // 800 pixels at 15 twips, fractions cut.
    double width = controlWidth;
    double height = width / ratio;
    if (bandHeight < height) {
        height = bandHeight;
        width = height * ratio;
    }
    return QSize(static_cast<int>(width / twipsPerPixel), static_cast<int>(height / twipsPerPixel));
}

// The band spans the control's full width; both sides are rounded down to whole pixels.
QSize PanelGeometry::bandPixels() const { return QSize(pixels(controlWidth), pixels(bandHeight)); }

}  // namespace tavro::check
