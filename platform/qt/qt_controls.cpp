/*
 * Implements the panel's controls on Qt widgets: text, keys, picture box, footer, header and
 * timer. The placed controls create their widget in the constructor and keep the panel's values
 * beside it; a setter stores the value, then updates the widget if it is still there. describe()
 * adds those stored values as JSON, so it does not depend on what Qt draws. Clicks pass from the
 * Qt button to the click_ handler, and the shared PanelContext supplies scale, fonts, texts and
 * picture paths.
 */
#include "tavro/qt/qt_controls.h"

#include "tavro/shared/failure.h"

#include <QPainter>

namespace tavro::qt {

namespace {

// The colour goes out as a plain number: 0xC00000 as 12582912.
QJsonValue colourValue(Colour c) { return static_cast<qint64>(c); }

}  // namespace

// ---- VWSIndex

QtTextControl::QtTextControl(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QLabel(parent), spec), label_(static_cast<QLabel*>(widget_.data())),
      text_(spec.text.value_or(QString())), fontName_(spec.font ? spec.font->name : QString()),
      fontSize_(spec.font ? spec.font->size : 8.25), bold_(spec.font && spec.font->bold),
      fore_(spec.foreColor.value_or(0)), back_(spec.backColor.value_or(0xFFFFFF))
{
    typeName_ = QStringLiteral("VWSIndex");
    label_->setMargin(0);
    label_->setIndent(0);
    label_->setAutoFillBackground(true);
    label_->setTextFormat(Qt::PlainText);
    // Also brings the initial text and colours to the label through refresh(), which leaves the
    // font to refreshFont().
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
        bool ok = false;
        const double size = c.mid(3).toDouble(&ok);
        // "LSU12" selects 12 points. When no positive number follows the prefix, the class is kept
        // but the font stays as it was.
        if (ok && size > 0) {
            fontName_ = QStringLiteral("Lucida Sans Unicode");
            fontSize_ = size;
        }
    }
    refreshFont();
}

void QtTextControl::setAlignment(std::int16_t a)
{
    // Checked before storing, so a refused value leaves the old alignment in place and the table
    // below is indexed within its six entries.
    if (a < 0 || a > 5)
        throw Failure(380, QStringLiteral("Invalid property value: Alignment %1").arg(a), QStringLiteral("VWSIndex"));
    alignment_ = a;
    // Left, right, centre; then the same mirrored for right-to-left reading.
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft,  Qt::AlignRight, Qt::AlignHCenter,
                                               Qt::AlignRight, Qt::AlignLeft,  Qt::AlignHCenter};
    label_->setLayoutDirection(a >= 3 ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute stops Qt from swapping left and right itself under a right-to-left layout; the
    // table has already mirrored them. Value 3 thus stays at the right edge.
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
    // While textOff_ holds a value, even an empty one, it is shown instead of text_; setText()
    // then changes only the stored text.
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
    // Looked up at each refresh, while the stored text keeps its "@" key, so a refresh after a
    // language change shows the new language.
    QString shown = context_.display(textOff_ ? *textOff_ : text_);
    // The marks order a mixed text from right to left even when it begins with Latin letters.
    if (alignment_ >= 3)
        shown = QChar(0x202B) + shown + QChar(0x202C);  // right-to-left embedding
    label_->setText(shown);
}

QJsonObject QtTextControl::describe() const
{
    QJsonObject o = QtPlaced::describe();
    // The text before lookup: an "@" key is reported as the key, not as its translation.
    o.insert("text", textOff_ ? *textOff_ : text_);
    o.insert("foreColor", colourValue(fore_));
    o.insert("backColor", colourValue(back_));
    o.insert("alignment", alignment_);
    o.insert("fontClass", fontClass_.isEmpty() ? QJsonValue() : QJsonValue(fontClass_));
    o.insert("fontSize", fontSize_);
    return o;
}

// ---- keys

void KeyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, face_);
    // A raised key: light top and left, dark bottom and right.
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (image_.isNull())
        return;
    const QSize room = r.adjusted(3, 3, -3, -3).size();
    // Natural size, or scaled down to the room when it is larger.
    const bool tooLarge = image_.width() > room.width() || image_.height() > room.height();
    // In a key of 66 by 46 pixels the room is 60 by 40. A picture of 100 by 50 shrinks to 60 by 30
    // and is drawn at (3, 8), centred in the whole key.
    const QSize size = tooLarge ? image_.size().scaled(room, Qt::KeepAspectRatio) : image_.size();
    const QRect target(QPoint((r.width() - size.width()) / 2, (r.height() - size.height()) / 2), size);
    if (isEnabled()) {
        p.drawImage(target, image_);
    } else {
        // Set after the face and edges are painted, so only the picture fades.
        p.setOpacity(0.35);
        p.drawImage(target, image_.convertToFormat(QImage::Format_Grayscale8));
    }
}

QtKey::QtKey(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new KeyButton(parent), spec), button_(static_cast<KeyButton*>(widget_.data())),
      fontSize_(spec.font ? spec.font->size : 8.25)
{
    typeName_ = QStringLiteral("VWSKey");
    button_->setFace(toQColor(spec.backColor.value_or(0xC0C0C0)));
    // click_ is read at the moment of the click, so the handler may be set or replaced after
    // construction. With the button as context, the connection ends when the button is destroyed.
    QObject::connect(button_, &QAbstractButton::clicked, button_, [this] {
        if (click_)
            click_();
    });
}

void QtKey::setPicture(const Picture& p)
{
    // The file name is kept even when the image cannot be loaded; the key then shows its bare
    // face.
    picture_ = p.file;
    if (button_)
        button_->setImage(p.isEmpty() ? QImage() : QImage(p.file));
}

void QtKey::setEnabled(bool e)
{
    enabled_ = e;
    // A disabled Qt button emits no clicked signal, so click_ is not run by the operator's press.
    if (button_)
        button_->setEnabled(e);
}

QJsonObject QtKey::describe() const
{
    QJsonObject o = QtPlaced::describe();
    o.insert("enabled", enabled_);
    o.insert("picture", picture_.isEmpty() ? QJsonValue() : QJsonValue(picture_));
    return o;
}

// ---- picture box

void PictureWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour stays invalid until one is set, and then nothing is painted behind the picture.
    if (back_.isValid())
        p.fillRect(rect(), back_);
    if (!image_.isNull())
        p.drawImage(rect(), image_);
}

QtPictureBox::QtPictureBox(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new PictureWidget(parent), spec), view_(static_cast<PictureWidget*>(widget_.data())),
      back_(spec.backColor.value_or(0xC00000))
{
    typeName_ = spec.progId.isEmpty() ? QStringLiteral("PictureBox") : QStringLiteral("VWSPicBox");
    // Without a colour in the spec, back_ holds the default 0xC00000 for describe(), but the view
    // paints no background until setBackColor() is called.
    if (spec.backColor)
        view_->setBack(toQColor(*spec.backColor));
}

void QtPictureBox::setPicture(const Picture& p)
{
    picture_ = p.file;
    const QImage image = p.isEmpty() ? QImage() : QImage(p.file);
    if (view_)
        view_->setImage(image);
    // The box takes the picture's natural size: 100 by 50 pixels become 1500 by 750 twips at 15
    // per pixel. An empty picture or one that does not load leaves the size unchanged. The fields
    // are written directly, hence the call to place().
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

QJsonObject QtPictureBox::describe() const
{
    QJsonObject o = QtPlaced::describe();
    o.insert("backColor", colourValue(back_));
    o.insert("picture", picture_.isEmpty() ? QJsonValue() : QJsonValue(picture_));
    return o;
}

// ---- footer

QtFooter::QtFooter(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QWidget(parent), spec)
{
    typeName_ = QStringLiteral("Fußzeile");
    // A plain child widget does not paint its background by itself; without this the palette
    // colour would not show.
    widget_->setAutoFillBackground(true);
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    widget_->setPalette(palette);
    // Keys are indexed by their number, 1 to 11, so entry 0 of keys_ is not used. Each button
    // starts disabled and its handler captures its own number by value.
    for (std::uint8_t k = 1; k <= 11; ++k) {
        auto* button = new KeyButton(widget_);
        button->setObjectName(QStringLiteral("key%1").arg(k));
        button->setEnabled(false);
        QObject::connect(button, &QAbstractButton::clicked, button, [this, k] {
            if (click_)
                click_(k);
        });
        keys_[k].button = button;
    }
    layoutKeys();
}

QtFooter::Key& QtFooter::key(std::uint8_t k)
{
    // Guards the array for the setters and getters that go through here; press() and the loops
    // index keys_ directly and keep to the same range themselves.
    if (k < 1 || k > 11)
        throw Failure(SubscriptOutOfRange, QStringLiteral("Subscript out of range: footer key %1").arg(k), QStringLiteral("Fußzeile"));
    return keys_[k];
}

void QtFooter::setWidth(Twips v)
{
    // The base class goes first, because layoutKeys() works from the stored size.
    QtPlaced::setWidth(v);
    layoutKeys();
}

void QtFooter::setHeight(Twips v)
{
    QtPlaced::setHeight(v);
    layoutKeys();
}

void QtFooter::layoutKeys()
{
    const int w = std::max(0, context_.pixels(width_)), h = std::max(0, context_.pixels(height_));
    const int gap = 4;
    // Eleven keys need twelve gaps, counting both ends. A footer 1280 pixels wide gives (1280 -
    // 48) / 11 = 112 per key, so key 11 runs from 1164 to 1276 and leaves the last gap of 4. The
    // lower limit keeps a very narrow footer from producing widths of zero or less.
    const int keyWidth = std::max(1, (w - gap * 12) / 11);
    for (int k = 1; k <= 11; ++k)
        if (keys_[k].button)
            keys_[k].button->setGeometry(gap + (k - 1) * (keyWidth + gap), gap, keyWidth, std::max(1, h - 2 * gap));
}

void QtFooter::setKeyEnabled(std::uint8_t k, bool enabled)
{
    Key& key = this->key(k);
    key.enabled = enabled;
    if (key.button)
        key.button->setEnabled(enabled);
}

bool QtFooter::keyEnabled(std::uint8_t k) { return key(k).enabled; }

void QtFooter::setKeyPicture(std::uint8_t k, const QString& fileName)
{
    Key& key = this->key(k);
    // The name is stored as given, before it is resolved, so describeKeys() reports it even when
    // the picture is not found.
    key.picture = fileName;
    QImage image;
    try {
        // A blank name, no resolver or an unreadable file leaves the image null, and setting it
        // below clears the previous picture.
        if (!fileName.trimmed().isEmpty() && context_.resolveFile)
            image = QImage(context_.resolveFile(fileName));
    } catch (const Failure&) {
        // A picture that cannot be found leaves the key blank; the footer shows no message.
    }
    if (key.button)
        key.button->setImage(image);
}

void QtFooter::setKeyColor(std::uint8_t k, Colour c)
{
    Key& key = this->key(k);
    key.colour = c;
    if (key.button)
        key.button->setFace(toQColor(c));
}

Colour QtFooter::keyColor(std::uint8_t k) { return key(k).colour; }

// The code is stored with the key; click_ receives the key's number instead.
void QtFooter::setKeyCode(std::uint8_t k, std::int16_t code) { key(k).code = code; }

void QtFooter::press(std::uint8_t k)
{
    // Runs the handler without going through the button. Unlike key(), it ignores a number out of
    // range silently, and the range test must come before keys_ is indexed.
    if (k >= 1 && k <= 11 && keys_[k].enabled && click_)
        click_(k);
}

QJsonArray QtFooter::describeKeys() const
{
    QJsonArray a;
    for (int k = 1; k <= 11; ++k) {
        const Key& key = keys_[k];
        // A key without a picture has a JSON null there, so the entries share the same fields.
        a.append(QJsonObject{{"key", k}, {"picture", key.picture.isEmpty() ? QJsonValue() : QJsonValue(key.picture)},
                             {"enabled", key.enabled}, {"color", colourValue(key.colour)}, {"code", key.code}});
    }
    return a;
}

// ---- header

QtHeader::QtHeader(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QWidget(parent), spec)
{
    typeName_ = QStringLiteral("Header");
    // Needed for the palette colour below to be painted, as in the footer.
    widget_->setAutoFillBackground(true);
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x40));
    widget_->setPalette(palette);
}

// ---- timer

QtTimer::QtTimer(const ChildSpec& spec)
{
    // Only the interval is set; the timer does not run until setEnabled(true), and then fires
    // repeatedly.
    timer_.setInterval(spec.intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { fire(); });
}

void QtTimer::setEnabled(bool e)
{
    // Enabling a timer that already runs starts its interval afresh.
    if (e)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace tavro::qt
