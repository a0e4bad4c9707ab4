// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/key_button.h"

#include <QPainter>
#include <QPen>

namespace tavro::qt {

void KeyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, face_);
    // A raised key: light top and left, dark bottom and right.
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // The key the tab key has reached: a frame an operator sees from the machine, dark on the
    // light key face, light on a dark one, inside the key's own edges.
    if (hasFocus()) {
        const QColor mark = face_.lightness() > 128 ? QColor(0x00, 0x00, 0x80) : QColor(0xFF, 0xFF, 0x00);
        p.setPen(QPen(mark, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(3, 3, -4, -4));
    }
    if (image_.isNull())
        return;
    const QSize room = r.adjusted(3, 3, -3, -3).size();
    // Natural size, or scaled down to the room when it is larger.
    const bool tooLarge = image_.width() > room.width() || image_.height() > room.height();
    const QSize size = tooLarge ? image_.size().scaled(room, Qt::KeepAspectRatio) : image_.size();
    const QRect target(QPoint((r.width() - size.width()) / 2, (r.height() - size.height()) / 2), size);
    if (isEnabled()) {
        p.drawImage(target, image_);
    } else {
        p.setOpacity(0.35);
        p.drawImage(target, image_.convertToFormat(QImage::Format_Grayscale8));
    }
}

}  // namespace tavro::qt
