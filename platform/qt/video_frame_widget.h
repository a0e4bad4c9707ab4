// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace tavro::qt {

// Shows the pictures of a video, stretched to the widget; drawn like any other widget, so that
// it appears in screenshots.
class VideoFrameWidget : public QWidget {
public:
    explicit VideoFrameWidget(QWidget* parent) : QWidget(parent) {}
    void showPicture(const QImage& picture);
    // How many pictures it has been given.
    qint64 pictures() const { return pictures_; }
    std::function<void()> onClick;  // a mouse press on the picture

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QImage picture_;
    qint64 pictures_ = 0;
};

}  // namespace tavro::qt
