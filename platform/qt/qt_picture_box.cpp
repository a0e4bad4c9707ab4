// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_picture_box.h"

#include "platform/qt/checked_picture.h"
#include "src/shared/failure.h"
#include "src/shared/layout.h"


namespace tavro::qt {

QtPictureBox::QtPictureBox(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new PictureWidget(parent), spec), view_(static_cast<PictureWidget*>(widget_.data())),
      back_(spec.backColor.value_or(0xC00000))
{
    typeName_ = spec.progId.isEmpty() ? QStringLiteral("PictureBox") : QStringLiteral("VWSPicBox");
    if (spec.backColor)
        view_->setBack(toQColor(*spec.backColor));
}

void QtPictureBox::setPicture(const Picture& p)
{
    QImage image;
    QSize natural;
    if (!p.isEmpty()) {
        const QWidget* control = widget_ ? widget_->parentWidget() : nullptr;
        const QSize bound = control && !control->size().isEmpty()
                                ? control->size()
                                : QSize(context_.pixels(designScreenWidth), context_.pixels(designScreenHeight));
        // Decoded no larger than it can be shown: a box never grows beyond the control it
        // stands on, so a photo of 8000 by 8000 pixels is read at that size instead of
        // overrunning the decoder's memory limit and showing nothing.
        QString why;
        image = decodeCheckedPicture(p, context_.installationRoot, bound, &why);
        if (image.isNull())
            throw Failure(481, QStringLiteral("Invalid picture: %1 (%2)").arg(p.file, why),
                          QStringLiteral("Tavro.Pictures"), lcMedia);
        natural = p.pixels.isValid() && !p.pixels.isEmpty() ? p.pixels : image.size();
    }
    picture_ = p.file;
    if (view_)
        view_->setImage(image);
    // The box takes the picture's natural size, whatever size it was decoded at.
    if (!image.isNull()) {
        width_ = natural.width() * context_.twipsPerPixel;
        height_ = natural.height() * context_.twipsPerPixel;
        place();
    }
}

void QtPictureBox::setBackColor(Colour c)
{
    back_ = c;
    if (view_)
        view_->setBack(toQColor(c));
}

}  // namespace tavro::qt
