// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/panel_context.h"
#include "src/shared/controls.h"
#include "src/shared/layout.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace tavro::qt {

// Geometry in twips over a widget: the twips are kept as set, the widget is placed on the
// nearest pixels. The widget belongs to its Qt parent; the adapter only points at it.
template <class Port>
class QtPlaced : public Port {
public:
    QtPlaced(PanelContext& context, QWidget* widget, const ChildSpec& spec)
        : context_(context), widget_(widget), typeName_(spec.progId.section(u'.', -1)), left_(spec.left),
          top_(spec.top), width_(spec.width), height_(spec.height), visible_(spec.visible)
    {
        widget->setObjectName(spec.index >= 0 ? QStringLiteral("%1(%2)").arg(spec.name).arg(spec.index) : spec.name);
        place();
        widget->setVisible(visible_);
    }
    Twips left() const override { return left_; }
    Twips top() const override { return top_; }
    Twips width() const override { return width_; }
    Twips height() const override { return height_; }
    void setLeft(Twips v) override
    {
        left_ = v;
        place();
    }
    void setTop(Twips v) override
    {
        top_ = v;
        place();
    }
    void setWidth(Twips v) override
    {
        width_ = v;
        place();
    }
    void setHeight(Twips v) override
    {
        height_ = v;
        place();
    }
    bool visible() const override { return visible_; }
    void setVisible(bool v) override
    {
        visible_ = v;
        if (widget_)
            widget_->setVisible(v);
    }
    QString typeName() const override { return typeName_; }
    // The widget the child is drawn with; null once its Qt parent has deleted it.
    QWidget* placedWidget() const { return widget_.data(); }

protected:
    void place()
    {
        if (widget_)
            widget_->setGeometry(context_.pixels(left_), context_.pixels(top_), std::max(0, context_.pixels(width_)),
                                 std::max(0, context_.pixels(height_)));
    }
    PanelContext& context_;
    QPointer<QWidget> widget_;
    QString typeName_;
    Twips left_, top_, width_, height_;
    bool visible_;
};

}  // namespace tavro::qt
