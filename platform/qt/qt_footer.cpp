// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/qt/qt_footer.h"

#include "src/shared/file_failure.h"

#include <QFile>
#include <QImageReader>
#include <QPalette>

namespace tavro::qt {

QtFooter::QtFooter(PanelContext& context, QWidget* parent, const ChildSpec& spec)
    : QtPlaced(context, new QWidget(parent), spec)
{
    typeName_ = QStringLiteral("Fußzeile");
    widget_->setAutoFillBackground(true);
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    widget_->setPalette(palette);
    for (std::uint8_t k = 1; k <= 11; ++k) {
        auto* button = new KeyButton(widget_);
        button->setObjectName(QStringLiteral("key%1").arg(k));
        button->setEnabled(false);
        // A click is a press like the keyboard's: it goes the control's one way of pressing keys.
        QObject::connect(button, &QAbstractButton::clicked, button, [this, k] {
            if (context_.footerKeyPressed)
                context_.footerKeyPressed(k);
        });
        keys_[k].button = button;
    }
    layoutKeys();
}

void QtFooter::press(std::uint8_t k)
{
    // The code is read before the handler runs: the help's handler may change the keys.
    const std::int16_t code = key(k).code;
    if (click_)
        click_(k);
    if (code != noKeyCode && code != 0 && context_.machineKey)
        context_.machineKey(code);
}

const QtFooter::Key& QtFooter::keyAt(std::uint8_t k) const { return const_cast<QtFooter*>(this)->key(k); }

QtFooter::Key& QtFooter::key(std::uint8_t k)
{
    if (k < 1 || k > 11)
        throw Failure(SubscriptOutOfRange, QStringLiteral("Subscript out of range: footer key %1").arg(k),
                      QStringLiteral("Fußzeile"));
    return keys_[k];
}

void QtFooter::setWidth(Twips v)
{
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
    key.picture = fileName;
    QImage image;
    QString path;
    try {
        if (!fileName.trimmed().isEmpty() && context_.resolveFile)
            path = context_.resolveFile(fileName);
    } catch (const Failure&) {
        // A name that leads nowhere in the installation is the INI file's fault, reported where
        // the name is read; the key stays blank.
    }
    if (path.isEmpty()) {
        if (key.button)
            key.button->setImage(image);
        return;
    }
    OutsideFile file(path, FileKind::Picture, context_.installationRoot);
    QFile stream;
    if (file.isOpen() && stream.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        image = QImageReader(&stream).read();
    if (key.button)
        key.button->setImage(image);
    // A missing picture leaves the key blank without a word, as the panels do; a file that is
    // there but is no picture to read (a FIFO, a device, a link out of the installation, one
    // too large) is a fault of the installation, told once however often the footer is laid
    // out.
    if (!file.isOpen() && file.problem() != FileProblem::Missing && !refused_.contains(path)) {
        refused_.insert(path);
        throw fileFailure(file, QStringLiteral("Fußzeile"), lcMedia);
    }
}

void QtFooter::setKeyColor(std::uint8_t k, Colour c)
{
    Key& key = this->key(k);
    key.colour = c;
    if (key.button)
        key.button->setFace(toQColor(c));
}

Colour QtFooter::keyColor(std::uint8_t k) { return key(k).colour; }

void QtFooter::setKeyCode(std::uint8_t k, std::int16_t code) { key(k).code = code; }

}  // namespace tavro::qt
