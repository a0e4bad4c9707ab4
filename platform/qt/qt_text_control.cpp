// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_text_control.h"

#include "src/shared/failure.h"

#include <QPalette>

namespace tavro::qt {

// Shows one line of coloured text on a QLabel. Setters store their value, then have the label
// rebuilt from the stored state: refreshFont applies the font, refresh the colours and the text.
// Both do nothing once Qt has deleted the label.
QtTextControl::QtTextControl(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QLabel(parent), spec), label_(static_cast<QLabel*>(widget_.data())),
      text_(spec.text.value_or(QString())), fontName_(spec.font ? spec.font->name : QString()),
      fontSize_(spec.font ? spec.font->size : 8.25), bold_(spec.font && spec.font->bold),
      fore_(spec.foreColor.value_or(0)), back_(spec.backColor.value_or(0xFFFFFF))
{
    typeName_ = QStringLiteral("VWSIndex");
    label_->setMargin(0);
    label_->setIndent(0);
    // Without this the label would not paint the background colour that refresh puts in its
    // palette.
    label_->setAutoFillBackground(true);
    label_->setTextFormat(Qt::PlainText);
    // This also runs refresh, which gives the label its first colours and text; only the font is
    // left to apply.
    setAlignment(0);
    refreshFont();
}

void QtTextControl::setFontSize(double v)
{
    fontSize_ = v;
    refreshFont();
}

void QtTextControl::setFontClass(const QString& c)
{
    fontClass_ = c;
    // "LSU" + size: the panel's font at that point size.
    if (c.startsWith(QLatin1String("LSU"), Qt::CaseInsensitive)) {
        // "LSU12" selects 12 points. "LSU", "LSUx" and "LSU0" leave font name and size as they
        // were, though the class is still stored.
        bool ok = false;
        const double size = c.mid(3).toDouble(&ok);
        if (ok && size > 0) {
            fontName_ = QStringLiteral("Lucida Sans Unicode");
            fontSize_ = size;
        }
    }
    refreshFont();
}

void QtTextControl::setAlignment(std::int16_t a)
{
    // Checked before anything is stored, so a refused code changes nothing and the table below is
    // indexed only from 0 to 5.
    if (a < 0 || a > 5)
        throw Failure(InvalidPropertyValue, QStringLiteral("Invalid property value: Alignment %1").arg(a),
                      QStringLiteral("VWSIndex"));
    alignment_ = a;
    // Left, right, centre; then the same mirrored for right-to-left reading.
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft,  Qt::AlignRight, Qt::AlignHCenter,
                                               Qt::AlignRight, Qt::AlignLeft,  Qt::AlignHCenter};
    label_->setLayoutDirection(a >= 3 ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute stops Qt from mirroring left and right in a right-to-left label; without it
    // code 3 would end up on the left.
    label_->setAlignment(horizontal[a] | Qt::AlignAbsolute | Qt::AlignVCenter);
    refresh();
}

void QtTextControl::setText(const QString& t)
{
    text_ = t;
    refresh();
}

void QtTextControl::setForeColor(Colour c)
{
    fore_ = c;
    refresh();
}

void QtTextControl::setBackColor(Colour c)
{
    back_ = c;
    refresh();
}

void QtTextControl::setTextOff(const QString& t)
{
    textOff_ = t;
    refresh();
}

void QtTextControl::refreshFont()
{
    if (label_)
        label_->setFont(context_.font(fontName_, fontSize_, bold_));
}

void QtTextControl::refresh()
{
    if (!label_)
        return;
    QPalette palette = label_->palette();
    palette.setColor(QPalette::Window, toQColor(back_));
    palette.setColor(QPalette::WindowText, toQColor(fore_));
    label_->setPalette(palette);
    // An empty TextOff still replaces the text, because what counts is whether it was set.
    QString shown = context_.display(textOff_ ? *textOff_ : text_);
    if (alignment_ >= 3)
        shown = QChar(0x202B) + shown + QChar(0x202C);  // right-to-left embedding
    label_->setText(shown);
}

}  // namespace tavro::qt
