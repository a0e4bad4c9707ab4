// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/panel_context.h"

#include <QFontDatabase>

namespace tavro::qt {

// Turns a panel's font request into a QFont, asking the font database once per family and caching
// the answer, the substitute included.
QFont PanelContext::font(const QString& family, double points, bool bold) const
{
    auto known = families_.constFind(family);
    if (known == families_.constEnd()) {
        const bool installed = !family.isEmpty() && QFontDatabase::families().contains(family, Qt::CaseInsensitive);
        known = families_.insert(family, installed ? family : fontSubstitute);
    }
    QFont f(*known);
    // At 15 twips per pixel, 8.25 points are 165 twips, so 11 pixels; Qt rejects sizes below 1.
    f.setPixelSize(std::max(1, qRound(points * 20.0 / twipsPerPixel)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace tavro::qt
