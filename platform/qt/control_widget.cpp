// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/control_widget.h"

#include "platform/qt/shaped_line.h"

#include <QJsonObject>
#include <QPainter>
#include <QTextLayout>

namespace tavro::qt {

// Keeps a control's drawing as pixel lines and texts and paints them again on each repaint, while
// QtSurface offers the same widget in twips and measures text. A drawing call goes from QtSurface
// to the widget, which appends a record in the caller's units to the context's drawing, converts
// to pixels, stores the result and asks for a repaint. Text is measured and drawn with one cached
// font, rebuilt on the first use after its name or size changes.
ControlWidget::ControlWidget(PanelContext& context, const QString& name, QWidget* parent)
    : QWidget(parent), context_(context), name_(name)
{
    setObjectName(name);
}

void ControlWidget::setBackColor(Colour c)
{
    back_ = c;
    update();
}

// A clear is recorded without coordinates or colour.
void ControlWidget::record(const char* op, float x1, float y1, float x2, float y2, Colour c, bool persistent)
{
    QJsonObject o{{"surface", name_}, {"op", QLatin1String(op)}, {"persistent", persistent}};
    if (qstrcmp(op, "clear") != 0) {
        o.insert("x1", x1);
        o.insert("y1", y1);
        o.insert("x2", x2);
        o.insert("y2", y2);
        o.insert("color", static_cast<qint64>(c));
    }
    context_.drawing.append(o);
}

// At least one pixel each way: a widget of 0 by 40 counts as 1 by 40.
QRect ControlWidget::surfaceRect() const { return QRect(QPoint(0, 0), size().expandedTo(QSize(1, 1))); }

// Visible parts only ever shrink. A line drawn at width 100 keeps 60 after a shrink to 60, and
// growing back to 100 does not bring the rest back.
void ControlWidget::keepWithinSize()
{
    const QRect now = surfaceRect();
    for (Stroke& s : strokes_)
        s.visible &= now;
    for (Lettering& l : letterings_)
        l.visible &= now;
}

void ControlWidget::stroke(int x1, int y1, int x2, int y2, Colour c)
{
    // A hidden surface hears of its new size only when it is shown; drawing sees it at once.
    keepWithinSize();
    strokes_.push_back(Stroke{QLine(x1, y1, x2, y2), toQColor(c), surfaceRect()});
}

// Stored as four separate lines but recorded as one box. The corners may come in any order: they
// are sorted for the lines, while the record keeps them as given. persistent goes into the record
// only; the lines stay until clearDrawing() either way.
void ControlWidget::drawBox(float x1, float y1, float x2, float y2, Colour c, bool persistent)
{
    record("box", x1, y1, x2, y2, c, persistent);
    const int l = context_.pixels(std::min(x1, x2)), r = context_.pixels(std::max(x1, x2));
    const int t = context_.pixels(std::min(y1, y2)), b = context_.pixels(std::max(y1, y2));
    stroke(l, t, r, t, c);
    stroke(l, b, r, b, c);
    stroke(l, t, l, b, c);
    stroke(r, t, r, b, c);
    update();
}

void ControlWidget::drawLine(float x1, float y1, float x2, float y2, Colour c, bool persistent)
{
    record("line", x1, y1, x2, y2, c, persistent);
    stroke(context_.pixels(x1), context_.pixels(y1), context_.pixels(x2), context_.pixels(y2), c);
    update();
}

void ControlWidget::drawText(float x, float y, const QString& text, const QFont& font, Colour c, bool persistent)
{
    QJsonObject o{
        {"surface", name_}, {"op", QLatin1String("text")},    {"persistent", persistent}, {"x1", x}, {"y1", y},
        {"text", text},     {"color", static_cast<qint64>(c)}};
    context_.drawing.append(o);
    keepWithinSize();
    // y is the top of the text, but the painter wants the baseline: pixel 10 with an ascent of 12
    // gives 22.
    letterings_.push_back(Lettering{QPointF(context_.pixels(x), context_.pixels(y) + QFontMetricsF(font).ascent()), text,
                                    font, toQColor(c), surfaceRect()});
    update();
}

void ControlWidget::clearDrawing()
{
    record("clear", 0, 0, 0, 0, 0, false);
    strokes_.clear();
    letterings_.clear();
    update();
}

void ControlWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(back_));
    // Lines go first, so texts lie on top of them whatever the order of the calls.
    for (const Stroke& s : strokes_) {
        p.setClipRect(s.visible);
        p.setPen(QPen(s.colour, 0));
        p.drawLine(s.line);
    }
    for (const Lettering& l : letterings_) {
        p.setClipRect(l.visible);
        p.setPen(l.colour);
        p.setFont(l.font);
        p.drawText(l.origin, l.text);
    }
}

void ControlWidget::resizeEvent(QResizeEvent*) { keepWithinSize(); }

// The size is kept in twips as given, so width() and height() return what was set, not a value
// converted back from pixels. Without a font in spec the name is empty and the size 8.25.
QtSurface::QtSurface(ControlWidget& widget, const SurfaceSpec& spec)
    : widget_(widget), width_(spec.width), height_(spec.height), fontName_(spec.font ? spec.font->name : QString()),
      fontSize_(spec.font ? spec.font->size : 8.25), bold_(spec.font && spec.font->bold)
{
    widget_.setBackColor(spec.backColor);
    widget_.resize(widget_.context().pixels(width_), widget_.context().pixels(height_));
}

void QtSurface::setWidth(Twips w)
{
    width_ = w;
    widget_.resize(widget_.context().pixels(w), widget_.height());
}

void QtSurface::setHeight(Twips h)
{
    height_ = h;
    widget_.resize(widget_.width(), widget_.context().pixels(h));
}

// The setters reset only font_, so metrics_ and ownAdvances_ still belong to the former font until
// this runs. Call it before using either; the three are renewed together here.
const QFont& QtSurface::font()
{
    // The same font the line controls draw with, so a line found to fit is never cut.
    if (!font_) {
        font_.emplace(widget_.context().font(fontName_, fontSize_, bold_));
        metrics_.emplace(*font_);
        ownAdvances_.clear();
    }
    return *font_;
}

Twips QtSurface::textWidth(const QString& text)
{
    // Called for its effect on metrics_, which is empty before the first call. An advance of 40
    // pixels at 15 twips per pixel gives 600.
    font();
    return static_cast<Twips>(metrics_->horizontalAdvance(text) * widget_.context().twipsPerPixel);
}

qsizetype QtSurface::fittingLength(const QString& text, Twips width)
{
    // Broken anywhere, in the text's logical order, so that right-to-left and mixed lines are
    // counted from their first character like the prefixes the wrap measures.
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width / widget_.context().twipsPerPixel);
    const qsizetype n = first.textLength();
    layout.endLayout();
    return n;
}

std::unique_ptr<TextLayout> QtSurface::layOut(const QString& text, bool rightToLeft)
{
    // Must come before metrics_ and ownAdvances_ are handed on below.
    const QFont& f = font();
    return std::make_unique<ShapedLine>(text, f, rightToLeft, widget_.context().twipsPerPixel,
                                        ShapedLine::OwnAdvances{*metrics_, ownAdvances_});
}

}  // namespace tavro::qt
