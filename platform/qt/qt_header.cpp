#include "platform/qt/qt_header.h"

#include <QPalette>

namespace tavro::qt {

QtHeader::QtHeader(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QWidget(parent), spec)
{
    typeName_ = QStringLiteral("Header");
    widget_->setAutoFillBackground(true);
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x40));
    widget_->setPalette(palette);
}

}  // namespace tavro::qt
