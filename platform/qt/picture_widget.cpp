// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/picture_widget.h"

#include <QPainter>

namespace tavro::qt {

void PictureWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (back_.isValid())
        p.fillRect(rect(), back_);
    if (!image_.isNull())
        p.drawImage(rect(), image_);
}

}  // namespace tavro::qt
