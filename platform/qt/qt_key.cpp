// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_key.h"

#include "platform/qt/checked_picture.h"
#include "src/shared/colours.h"

namespace tavro::qt {

// Backs a key with a KeyButton and forwards its clicks to the handler in click_. The picture's
// name and the enabled state are kept here too, so they outlast the button, whose pointer turns
// null once Qt deletes it.
QtKey::QtKey(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new KeyButton(parent), spec), button_(static_cast<KeyButton*>(widget_.data())),
      fontSize_(spec.font ? spec.font->size : 8.25)
{
    typeName_ = QStringLiteral("VWSKey");
    button_->setFace(toQColor(spec.backColor.value_or(keyFaceGrey)));
    // The handler is looked up at each click, so onClick may set or replace it later.
    QObject::connect(button_, &QAbstractButton::clicked, button_, [this] {
        if (click_)
            click_();
    });
}

void QtKey::setPicture(const Picture& p)
{
    picture_ = p.file;
    if (button_)
        button_->setImage(p.isEmpty() ? QImage() : decodeCheckedPicture(p, context_.installationRoot));
}

void QtKey::setEnabled(bool e)
{
    enabled_ = e;
    if (button_)
        button_->setEnabled(e);
}

}  // namespace tavro::qt
