#include "tavro/qt/qt_picture_box.h"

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
    picture_ = p.file;
    const QImage image = p.isEmpty() ? QImage() : QImage(p.file);
    if (view_)
        view_->setImage(image);
    if (!image.isNull()) {
        width_ = image.width() * context_.twipsPerPixel;
        height_ = image.height() * context_.twipsPerPixel;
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
