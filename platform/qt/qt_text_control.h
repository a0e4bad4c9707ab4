// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/qt_placed.h"

#include <QLabel>
#include <QPointer>
#include <optional>

namespace tavro::qt {

// VWSIndex: a line of text in the panel's font. A text beginning with "@" is a key shown in the
// current language; once TextOff is set, the control shows that text instead. Alignment codes
// 0 to 2 are left, right and centre; 3 to 5 the same for right-to-left reading.
class QtTextControl : public QtPlaced<TextControl> {
public:
    QtTextControl(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    QString fontName() const override { return fontName_; }
    double fontSize() const override { return fontSize_; }
    void setFontSize(double v) override;
    void setFontClass(const QString& c) override;
    std::int16_t alignment() const override { return alignment_; }
    void setAlignment(std::int16_t a) override;
    void setText(const QString& t) override;
    void setForeColor(Colour c) override;
    void setBackColor(Colour c) override;
    void setTextOff(const QString& t) override;
    QLabel* label() const { return label_; }
    // What the control shows: the text set, or the TextOff text once that is set.
    QString shownText() const { return textOff_ ? *textOff_ : text_; }
    Colour foreColor() const { return fore_; }
    Colour backColor() const { return back_; }
    QString fontClass() const { return fontClass_; }

private:
    void refreshFont();
    void refresh();
    QPointer<QLabel> label_;
    QString text_;
    std::optional<QString> textOff_;
    QString fontName_, fontClass_;
    double fontSize_;
    bool bold_;
    Colour fore_, back_;
    std::int16_t alignment_ = 0;
};

}  // namespace tavro::qt
