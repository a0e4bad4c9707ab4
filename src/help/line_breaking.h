// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tavro {

// What line breaking needs to know about the text area's font and width. Both are asked about
// the first characters of a line only, never about more than the line can show.
class LineMeasure {
public:
    virtual ~LineMeasure() = default;
    // Whether the text is wider than `times` the width of the text area. A failed measurement
    // counts as wider.
    virtual bool wider(const QString& text, float times) = 0;
    // From one layout of the text at the area's width: how many of its leading characters fit.
    // A starting point only; the wrap proves it by measuring.
    virtual qsizetype fittingEstimate(const QString& text) = 0;
    // One layout of a whole line at the text area's font, laid out from the right for
    // right-to-left text; nothing when the font cannot lay it out, and the wrap measures instead.
    virtual std::unique_ptr<TextLayout> layOut(const QString& line, bool rightToLeft) = 0;
    // The width of the text area, asked for once a line has been laid out.
    virtual Twips areaWidth() = 0;
};

// A text area of a fixed width on a surface, measured as it stands, for a wrap that reports
// nothing itself (the text view's own measure reports each failed measurement).
class SurfaceAreaMeasure final : public LineMeasure {
public:
    SurfaceAreaMeasure(ControlSurface& surface, Twips width) : surface_(surface), width_(width) {}
    bool wider(const QString& text, float times) override { return surface_.textWidth(text) > times * width_; }
    qsizetype fittingEstimate(const QString& text) override { return surface_.fittingLength(text, width_); }
    std::unique_ptr<TextLayout> layOut(const QString& line, bool rightToLeft) override
    {
        return surface_.layOut(line, rightToLeft);
    }
    Twips areaWidth() override { return width_; }

private:
    ControlSurface& surface_;
    Twips width_;
};

// Breaks a help text into the display lines of the text view: paragraphs end at CR LF, lines
// within a paragraph at a single LF, and every line wider than the text area is wrapped at the
// last blank of its longest fitting prefix, or inside the word when that prefix has no blank.
// A line is laid out once and the widths of its pieces read from that layout wherever the
// layout shapes a piece as the piece is shaped alone; elsewhere the pieces are measured.
// At most lines.size() - 1 lines are kept (the text view keeps 100 in an array of 101); what is
// moved beyond them is lost. Returns the number of lines kept, at least 1. However long the
// text, only what the kept lines can show is split and measured, and a grapheme cluster of
// more than 32 code points (a letter under thousands of marks) is cut to its first 32.
std::int16_t breakHelpText(const QString& t, std::span<QString> lines, LineMeasure& measure);

// The length of the longest prefix of L that is not wider than the text area, as the search
// that measures every prefix from the whole line downwards finds it (a prefix of one character
// counts as fitting), found with a handful of measurements around the layout's estimate.
// Empty when the whole line fits.
std::optional<qsizetype> longestFittingPrefix(const QString& L, LineMeasure& measure);

}  // namespace tavro
