// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/shaped_line.h"

#include <cmath>
#include <limits>

namespace tavro::qt {

ShapedLine::ShapedLine(const QString& text, const QFont& font, bool rightToLeft, float twipsPerPixel, OwnAdvances own)
    : text_(text), layout_(text, font), rightToLeft_(rightToLeft), twipsPerPixel_(twipsPerPixel), own_(own),
      pens_(static_cast<size_t>(text.size()) + 1, std::numeric_limits<qreal>::quiet_NaN())
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout_.setTextOption(option);
    // Without the cache the layout lets go of its glyphs at its end, and the first pen position
    // asked for shapes the whole line again.
    layout_.setCacheEnabled(true);
    layout_.beginLayout();
    line_ = layout_.createLine();
    // Wide enough for any text the wrap lays out, narrow enough for the layout's fixed point.
    line_.setLineWidth(1 << 20);
    layout_.endLayout();
}

qreal ShapedLine::penAt(qsizetype i)
{
    qreal& pen = pens_[static_cast<size_t>(i)];
    if (std::isnan(pen))
        pen = line_.cursorToX(static_cast<int>(i));
    return pen;
}

Twips ShapedLine::width(qsizetype from, qsizetype to)
{
    // The pen positions are sums of the same advances QFontMetricsF adds up for a text, so the
    // difference is exact; it is scaled as textWidth scales a text's width.
    return static_cast<Twips>(std::abs(penAt(to) - penAt(from)) * twipsPerPixel_);
}

bool ShapedLine::keepsOwnAdvance(qsizetype i)
{
    const char16_t c = text_[i].unicode();
    auto own = own_.known.constFind(c);
    if (own == own_.known.constEnd())
        own = own_.known.insert(c, own_.metrics.horizontalAdvance(QString(QChar(c))));
    return std::abs(penAt(i + 1) - penAt(i)) == *own;
}

qsizetype ShapedLine::reach(qsizetype from, Twips width)
{
    const qreal pixels = width / twipsPerPixel_;
    const qreal start = penAt(from);
    return line_.xToCursor(rightToLeft_ ? start - pixels : start + pixels);
}

}  // namespace tavro::qt
