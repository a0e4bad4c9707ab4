// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace tavro::qt {

// A picture shown stretched to the box.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QWidget* parent) : QWidget(parent) {}
    void setImage(const QImage& image)
    {
        image_ = image;
        update();
    }
    void setBack(const QColor& c)
    {
        back_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
    // Invalid until setBack() gives a colour; paintEvent then leaves the background alone.
    QColor back_;
};

}  // namespace tavro::qt
