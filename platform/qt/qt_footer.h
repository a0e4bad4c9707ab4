// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/qt/key_button.h"
#include "platform/qt/qt_placed.h"
#include "src/shared/colours.h"

#include <QPointer>
#include <QSet>

#include <array>
#include <functional>

namespace tavro::qt {

// The footer: eleven keys in a row. A key's picture is a file name of the installation that
// the footer resolves and loads itself, from inside the installation only; a picture it cannot
// load leaves the key blank. A file there that is no picture file is refused with a failure,
// once for each file. A key pressed raises the click; a key with a code of its own (not
// noKeyCode) is one of the machine's function keys, and its code then goes to the HMI as well.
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

    struct Key {
        QPointer<KeyButton> button;
        QString picture;
        bool enabled = false;
        Colour colour = keyFaceGrey;
        std::int16_t code = 0;
    };
    // Key k's press: the help's handler, then the machine's function key, if the key has one,
    // to the HMI. Whether the key can be pressed at all is the caller's to know.
    void press(std::uint8_t k);
    // Key 1 to 11 as it stands; throws a Failure for any other number.
    const Key& keyAt(std::uint8_t k) const;

private:
    Key& key(std::uint8_t k);
    void layoutKeys();
    std::array<Key, 12> keys_;
    std::function<void(std::int16_t)> click_;
    QSet<QString> refused_;
};

}  // namespace tavro::qt
