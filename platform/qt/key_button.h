// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

namespace tavro::qt {

// A key face with a picture: centred, scaled down to fit, greyed while disabled; a frame marks
// the key that has the keyboard's focus.
class KeyButton : public QAbstractButton {
public:
    explicit KeyButton(QWidget* parent) : QAbstractButton(parent) {}
    void setImage(const QImage& image)
    {
        image_ = image;
        update();
    }
    void setFace(const QColor& c)
    {
        face_ = c;
        update();
    }
    bool hasImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
    QColor face_{0xC0, 0xC0, 0xC0};
};

}  // namespace tavro::qt
