// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/video_frame_widget.h"

#include <QPainter>

namespace tavro::qt {

// Keeps the latest picture and paints it stretched over black, counting each one that is not null;
// a null picture leaves the widget black and the count unchanged.
void VideoFrameWidget::showPicture(const QImage& picture)
{
    picture_ = picture;
    if (!picture_.isNull())
        ++pictures_;
    update();
}

void VideoFrameWidget::mousePressEvent(QMouseEvent*)
{
    if (onClick)
        onClick();
}

void VideoFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!picture_.isNull())
        p.drawImage(rect(), picture_);
}

}  // namespace tavro::qt
