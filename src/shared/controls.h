// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/int16.h"
#include "src/shared/os_services.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tavro {

// What the container adds to every placed control: position and size in twips, visibility and
// the control's type name. Controls without a font fail the font members with failure 438.
class PlacedControl {
public:
    virtual ~PlacedControl() = default;
    virtual Twips left() const = 0;
    virtual Twips top() const = 0;
    virtual Twips width() const = 0;
    virtual Twips height() const = 0;
    virtual void setLeft(Twips) = 0;
    virtual void setTop(Twips) = 0;
    virtual void setWidth(Twips) = 0;
    virtual void setHeight(Twips) = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool) = 0;
    virtual QString typeName() const = 0;
    virtual QString fontName() const;
    virtual double fontSize() const;
    virtual void setFontSize(double);
    // Only the toolkit's text controls have these.
    virtual void setFontClass(const QString&);
    virtual std::int16_t alignment() const;
    virtual void setAlignment(std::int16_t);
};

// VWSIndex: a text control; a text that begins with "@" is a text key shown in the current
// language.
class TextControl : public PlacedControl {
public:
    virtual void setText(const QString&) = 0;
    virtual void setForeColor(Colour) = 0;
    virtual void setBackColor(Colour) = 0;
    virtual void setTextOff(const QString&) = 0;
};

// VWSLangSelect: the current display language and texts by key in that language.
class LanguageSelector {
public:
    virtual ~LanguageSelector() = default;
    virtual std::int32_t currentLanguage() = 0;
    virtual QString languageText(const QString& key) = 0;
};

// VWSKey: a key with a picture; the click carries the key's index within its array.
class KeyControl : public PlacedControl {
public:
    virtual void setPicture(const Picture&) = 0;
    virtual void setEnabled(bool) = 0;
    virtual void onClick(std::function<void()> handler) = 0;
};

// VWSPicBox: takes a picture's natural size when it is assigned and stretches it to any size
// set afterwards.
class PictureBox : public PlacedControl {
public:
    virtual void setPicture(const Picture&) = 0;
    virtual void setBackColor(Colour) = 0;
};

// The code of a footer key that hands nothing to the HMI.
inline constexpr std::int16_t noKeyCode = 5000;

// The sibling footer control: eleven keys numbered 1 to 11.
class Footer : public PlacedControl {
public:
    virtual void setKeyEnabled(std::uint8_t key, bool enabled) = 0;
    virtual bool keyEnabled(std::uint8_t key) = 0;
    // A file name relative to the HMI installation; the footer resolves and loads it itself.
    virtual void setKeyPicture(std::uint8_t key, const QString& fileName) = 0;
    virtual void setKeyColor(std::uint8_t key, Colour) = 0;
    virtual Colour keyColor(std::uint8_t key) = 0;
    virtual void setKeyCode(std::uint8_t key, std::int16_t code) = 0;
    virtual void onKeyClick(std::function<void(std::int16_t key)> handler) = 0;
};

// A standard interval timer of a control.
class IntervalTimer {
public:
    virtual ~IntervalTimer() = default;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool) = 0;
    virtual bool enabled() const = 0;
    virtual void onTick(std::function<void()> handler) = 0;
};

// The states the video player reports in its state-change event.
enum class PlayerState : std::int32_t { Stopped = 0, Paused = 1, Running = 2 };

// The video player. Opening is asynchronous: OpenComplete follows when the file is loaded, and
// never for a file the machine cannot play.
class VideoPlayer : public PlacedControl {
public:
    virtual void setFileName(const QString& fullPath) = 0;
    virtual void setMovieWindowSize(int size) = 0;  // 0: the video's natural size
    virtual void setFullScreenMode(bool) = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual void onOpenComplete(std::function<void()> handler) = 0;
    // The states are those of PlayerState.
    virtual void onStateChange(std::function<void(std::int32_t oldState, std::int32_t newState)> handler) = 0;
    // The player cannot open or play its file: a failure's number, description and source,
    // raised once per file.
    virtual void
    onError(std::function<void(std::int32_t number, const QString& description, const QString& source)> handler) = 0;
};

// The web browser: loads a local page and reports the end of the download.
class WebBrowser : public PlacedControl {
public:
    virtual void Navigate(const QString& fullPath) = 0;
    virtual void Stop() = 0;
    virtual void Quit() = 0;
    virtual void onDownloadComplete(std::function<void()> handler) = 0;
};

// One layout of a whole text of one direction at a surface's font, asked about pieces of it.
// A piece is shaped here as within the text, which is how it is shaped alone only where no
// kerning, ligature or joining reaches across its ends.
class TextLayout {
public:
    virtual ~TextLayout() = default;
    // The width of the characters from `from` up to `to` as shaped within the text, rounded as
    // ControlSurface::textWidth rounds a text's.
    virtual Twips width(qsizetype from, qsizetype to) = 0;
    // Whether the character at `i` advances within the text exactly as it does alone.
    virtual bool keepsOwnAdvance(qsizetype i) = 0;
    // Where the text reaches `width` from `from`: an estimate of the end of the longest piece
    // from there that is not wider.
    virtual qsizetype reach(qsizetype from, Twips width) = 0;
};

// A control's own surface: size, background, font, text measurement and drawing in twips.
// While persistent drawing is on, what is drawn goes into a background image that survives
// repaints until it is overdrawn.
class ControlSurface {
public:
    virtual ~ControlSurface() = default;
    virtual Twips width() const = 0;
    virtual Twips height() const = 0;
    virtual void setWidth(Twips) = 0;
    virtual void setHeight(Twips) = 0;
    virtual void setBackColor(Colour) = 0;
    virtual Colour backColor() const = 0;
    virtual QString fontName() const = 0;
    virtual void setFontName(const QString&) = 0;
    virtual double fontSize() const = 0;
    virtual void setFontSize(double) = 0;
    virtual Twips textWidth(const QString& text) = 0;
    // How many leading characters of the text one layout of it at the width puts on its first
    // line. An estimate that textWidth has the last word on.
    virtual qsizetype fittingLength(const QString& text, Twips width) = 0;
    // One layout of the text, laid out from the right for right-to-left text.
    virtual std::unique_ptr<TextLayout> layOut(const QString& text, bool rightToLeft) = 0;
    virtual void setAutoRedraw(bool) = 0;
    virtual void drawBox(float x1, float y1, float x2, float y2, Colour) = 0;
    virtual void drawLine(float x1, float y1, float x2, float y2, Colour) = 0;
    // One line of text in the surface's font, its top left corner at (x, y).
    virtual void drawText(float x, float y, const QString& text, Colour) = 0;
    virtual void clear() = 0;
};

}  // namespace tavro
