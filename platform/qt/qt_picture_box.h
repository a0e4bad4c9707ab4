// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/picture_widget.h"
#include "platform/qt/qt_placed.h"

#include <QPointer>

namespace tavro::qt {

// VWSPicBox, or the plain picture box of the notification control: takes a picture's natural
// size when it is assigned and stretches it to any size set afterwards.
class QtPictureBox : public QtPlaced<PictureBox> {
public:
    QtPictureBox(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void setPicture(const Picture& p) override;
    void setBackColor(Colour c) override;
    Colour backColor() const { return back_; }
    // The file of the picture shown, or empty.
    QString picture() const { return picture_; }

private:
    QPointer<PictureWidget> view_;
    QString picture_;
    Colour back_;
};

}  // namespace tavro::qt
