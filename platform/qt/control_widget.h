// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"
#include "src/shared/layout.h"
#include "platform/qt/panel_context.h"

#include <QFont>
#include <QFontMetricsF>
#include <QColor>
#include <QHash>
#include <QLine>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

namespace tavro::qt {

// The own surface of a control of this library: background colour, a font, and drawing in
// twips. What is drawn is kept as its lines and texts, which every repaint draws again until they
// are cleared; the children are placed on top.
class ControlWidget : public QWidget {
public:
    ControlWidget(PanelContext& context, const QString& name, QWidget* parent = nullptr);
    const QString& controlName() const { return name_; }
    PanelContext& context() { return context_; }
    const PanelContext& context() const { return context_; }

    Colour backColor() const { return back_; }
    void setBackColor(Colour c);
    void drawBox(float x1, float y1, float x2, float y2, Colour c, bool persistent);
    void drawLine(float x1, float y1, float x2, float y2, Colour c, bool persistent);
    void drawText(float x, float y, const QString& text, const QFont& font, Colour c, bool persistent);
    void clearDrawing();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // A line in pixels, and the part of the surface it can still show in: the surface as it was
    // when the line was drawn, less what a smaller size has cut off since, as a drawing that
    // stays on the surface's pixels would keep it.
    struct Stroke {
        QLine line;
        QColor colour;
        QRect visible;
    };
    // A text at its baseline's start in pixels, kept like a line.
    struct Lettering {
        QPointF origin;
        QString text;
        QFont font;
        QColor colour;
        QRect visible;
    };
    QRect surfaceRect() const;
    void record(const char* op, float x1, float y1, float x2, float y2, Colour c, bool persistent);
    void stroke(int x1, int y1, int x2, int y2, Colour c);
    void keepWithinSize();
    PanelContext& context_;
    QString name_;
    Colour back_ = 0xC00000;
    std::vector<Stroke> strokes_;
    std::vector<Lettering> letterings_;
};

// The surface port over a control widget. Does not own the widget.
class QtSurface : public ControlSurface {
public:
    QtSurface(ControlWidget& widget, const SurfaceSpec& spec);
    Twips width() const override { return width_; }
    Twips height() const override { return height_; }
    void setWidth(Twips w) override;
    void setHeight(Twips h) override;
    void setBackColor(Colour c) override { widget_.setBackColor(c); }
    Colour backColor() const override { return widget_.backColor(); }
    QString fontName() const override { return fontName_; }
    void setFontName(const QString& n) override
    {
        fontName_ = n;
        font_.reset();
    }
    double fontSize() const override { return fontSize_; }
    void setFontSize(double s) override
    {
        fontSize_ = s;
        font_.reset();
    }
    Twips textWidth(const QString& text) override;
    qsizetype fittingLength(const QString& text, Twips width) override;
    std::unique_ptr<TextLayout> layOut(const QString& text, bool rightToLeft) override;
    void setAutoRedraw(bool on) override { persistent_ = on; }
    void drawBox(float x1, float y1, float x2, float y2, Colour c) override
    {
        widget_.drawBox(x1, y1, x2, y2, c, persistent_);
    }
    void drawLine(float x1, float y1, float x2, float y2, Colour c) override
    {
        widget_.drawLine(x1, y1, x2, y2, c, persistent_);
    }
    void drawText(float x, float y, const QString& text, Colour c) override
    {
        widget_.drawText(x, y, text, font(), c, persistent_);
    }
    void clear() override { widget_.clearDrawing(); }

private:
    ControlWidget& widget_;
    Twips width_, height_;
    QString fontName_;
    double fontSize_;
    bool bold_;
    bool persistent_ = false;
    // The measuring font, made at the first measurement after a font change: the wrap
    // measures several prefixes of every line.
    const QFont& font();
    std::optional<QFont> font_;
    std::optional<QFontMetricsF> metrics_;
    // The advance of each character alone at the font, as the layouts of lines ask for them.
    QHash<char16_t, qreal> ownAdvances_;
};

}  // namespace tavro::qt
