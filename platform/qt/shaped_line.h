// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <vector>

namespace tavro::qt {

// One QTextLayout of a whole text on a single line, read for the widths of pieces of it: the
// pen positions of the line, which in a text of one direction run from its first character to
// its last without a jump.
class ShapedLine : public TextLayout {
public:
    // The advances of characters alone, kept by the surface for its font.
    struct OwnAdvances {
        const QFontMetricsF& metrics;
        QHash<char16_t, qreal>& known;
    };
    ShapedLine(const QString& text, const QFont& font, bool rightToLeft, float twipsPerPixel, OwnAdvances own);
    Twips width(qsizetype from, qsizetype to) override;
    bool keepsOwnAdvance(qsizetype i) override;
    qsizetype reach(qsizetype from, Twips width) override;

private:
    qreal penAt(qsizetype i);
    QString text_;
    QTextLayout layout_;
    QTextLine line_;
    bool rightToLeft_;
    float twipsPerPixel_;
    OwnAdvances own_;
    // The pen position before each character and after the last, as far as asked for; a
    // cursor position costs a walk over the line up to it.
    std::vector<qreal> pens_;
};

}  // namespace tavro::qt
