#pragma once

#include "tavro/qt/control_widget.h"
#include "tavro/shared/controls.h"
#include "tavro/shared/layout.h"
#include "tavro/qt/panel_context.h"

#include <QAbstractButton>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <array>
#include <optional>

namespace tavro::qt {

// A child that can describe itself for the host's dump.
class Described {
public:
    virtual ~Described() = default;
    virtual QJsonObject describe() const = 0;
};

// Geometry in twips over a widget: the twips are kept as set, the widget is placed on the
// nearest pixels. The widget belongs to its Qt parent; the adapter only points at it.
template <class Port>
class QtPlaced : public Port, public Described {
public:
    QtPlaced(PanelContext& context, QWidget* widget, const ChildSpec& spec)
        : context_(context), widget_(widget), typeName_(spec.progId.section(u'.', -1)), left_(spec.left), top_(spec.top),
          width_(spec.width), height_(spec.height), visible_(spec.visible)
    {
        widget->setObjectName(spec.index >= 0 ? QStringLiteral("%1(%2)").arg(spec.name).arg(spec.index) : spec.name);
        place();
        widget->setVisible(visible_);
    }
    Twips left() const override { return left_; }
    Twips top() const override { return top_; }
    Twips width() const override { return width_; }
    Twips height() const override { return height_; }
    void setLeft(Twips v) override { left_ = v; place(); }
    void setTop(Twips v) override { top_ = v; place(); }
    void setWidth(Twips v) override { width_ = v; place(); }
    void setHeight(Twips v) override { height_ = v; place(); }
    bool visible() const override { return visible_; }
    void setVisible(bool v) override
    {
        visible_ = v;
        if (widget_)
            widget_->setVisible(v);
    }
    QString typeName() const override { return typeName_; }
    QJsonObject describe() const override
    {
        return QJsonObject{{"left", left_}, {"top", top_}, {"width", width_}, {"height", height_}, {"visible", visible_}};
    }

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
    QJsonObject describe() const override;
    QLabel* label() const { return label_; }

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

// VWSLangSelect: the host's current language and texts by key.
class QtLanguageSelector : public LanguageSelector {
public:
    explicit QtLanguageSelector(PanelContext& context) : context_(context) {}
    std::int32_t currentLanguage() override { return context_.texts ? context_.texts->language() : 1033; }
    QString languageText(const QString& key) override { return context_.texts ? context_.texts->textForKey(key) : key; }

private:
    PanelContext& context_;
};

// A key face with a picture: centred, scaled down to fit, greyed while disabled.
class KeyButton : public QAbstractButton {
public:
    explicit KeyButton(QWidget* parent) : QAbstractButton(parent) {}
    void setImage(const QImage& image) { image_ = image; update(); }
    void setFace(const QColor& c) { face_ = c; update(); }
    bool hasImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
    QColor face_{0xC0, 0xC0, 0xC0};
};

// VWSKey.
class QtKey : public QtPlaced<KeyControl> {
public:
    QtKey(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    double fontSize() const override { return fontSize_; }
    void setFontSize(double v) override { fontSize_ = v; }
    void setPicture(const Picture& p) override;
    void setEnabled(bool e) override;
    void onClick(std::function<void()> handler) override { click_ = std::move(handler); }
    QJsonObject describe() const override;
    KeyButton* button() const { return button_; }

private:
    QPointer<KeyButton> button_;
    double fontSize_;
    QString picture_;
    bool enabled_ = true;
    std::function<void()> click_;
};

// A picture shown stretched to the box.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QWidget* parent) : QWidget(parent) {}
    void setImage(const QImage& image) { image_ = image; update(); }
    void setBack(const QColor& c) { back_ = c; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
    QColor back_;
};

// VWSPicBox, or the plain picture box of the notification control: takes a picture's natural
// size when it is assigned and stretches it to any size set afterwards.
class QtPictureBox : public QtPlaced<PictureBox> {
public:
    QtPictureBox(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void setPicture(const Picture& p) override;
    void setBackColor(Colour c) override;
    QJsonObject describe() const override;

private:
    QPointer<PictureWidget> view_;
    QString picture_;
    Colour back_;
};

// The footer: eleven keys in a row. A key's picture is a file name of the installation that
// the footer resolves and loads itself; a picture it cannot load leaves the key blank.
class QtFooter : public QtPlaced<Footer> {
public:
    QtFooter(PanelContext& context, QWidget* parent, const ChildSpec& spec);
    void setWidth(Twips v) override;
    void setHeight(Twips v) override;
    void setKeyEnabled(std::uint8_t key, bool enabled) override;
    bool keyEnabled(std::uint8_t key) override;
    void setKeyPicture(std::uint8_t key, const QString& fileName) override;
    void setKeyColor(std::uint8_t key, Colour) override;
    Colour keyColor(std::uint8_t key) override;
    void setKeyCode(std::uint8_t key, std::int16_t code) override;
    void onKeyClick(std::function<void(std::int16_t)> handler) override { click_ = std::move(handler); }
    QJsonArray describeKeys() const;
    // Presses a key as the operator does: a disabled key does nothing.
    void press(std::uint8_t key);

private:
    struct Key {
        QPointer<KeyButton> button;
        QString picture;
        bool enabled = false;
        Colour colour = 0xC0C0C0;
        std::int16_t code = 0;
    };
    Key& key(std::uint8_t k);
    void layoutKeys();
    std::array<Key, 12> keys_;
    std::function<void(std::int16_t)> click_;
};

// A placed control that only shows a plain bar: the header of the panel application.
class QtHeader : public QtPlaced<PlacedControl> {
public:
    QtHeader(PanelContext& context, QWidget* parent, const ChildSpec& spec);
};

// The place of a nested control of this library: its own control widget.
class QtContainer : public QtPlaced<PlacedControl> {
public:
    QtContainer(PanelContext& context, ControlWidget* widget, const ChildSpec& spec)
        : QtPlaced(context, widget, spec), control_(widget) {}
    ControlWidget* controlWidget() const { return control_; }

private:
    QPointer<ControlWidget> control_;
};

// A control's timer on QTimer.
class QtTimer : public IntervalTimer {
public:
    explicit QtTimer(const ChildSpec& spec);
    void setInterval(int ms) override { timer_.setInterval(ms); }
    int interval() const override { return timer_.interval(); }
    void setEnabled(bool e) override;
    bool enabled() const override { return timer_.isActive(); }
    void onTick(std::function<void()> handler) override { tick_ = std::move(handler); }
    // One tick now, as if the interval had passed.
    void fire() { if (tick_) tick_(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

}  // namespace tavro::qt
