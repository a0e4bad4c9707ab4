// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tests/support/call_log.h"
#include "src/shared/control_kit.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tavro::testing {

// Geometry, visibility and font of a fake child, starting from its design-time spec. Writes
// are logged as lines ("TextAusgabe(3).visible=true"); reads are counted, so both can be made
// to fail, but only writes appear in the lines.
template <class Port>
class RecordingPlaced : public Port {
public:
    // Keeps two names. For "TextAusgabe" with index 3, base_ is "TextAusgabe", shared by all
    // elements of the control array, and name_ is "TextAusgabe(3)"; a negative index means a
    // single control and both are equal. Without a font in the spec the name is empty and the size
    // 0.
    RecordingPlaced(CallLog& log, const ChildSpec& spec, QString typeName)
        : log_(log), base_(spec.name),
          name_(spec.index >= 0 ? QStringLiteral("%1(%2)").arg(spec.name).arg(spec.index) : spec.name),
          typeName_(std::move(typeName)), left_(spec.left), top_(spec.top), width_(spec.width), height_(spec.height),
          visible_(spec.visible), fontName_(spec.font ? spec.font->name : QString()),
          fontSize_(spec.font ? spec.font->size : 0)
    {
    }
    Twips left() const override
    {
        // Logged before the value is returned, so a failure set up in the log reaches the caller
        // in place of the value.
        read("left");
        return left_;
    }
    Twips top() const override
    {
        read("top");
        return top_;
    }
    Twips width() const override
    {
        read("width");
        return width_;
    }
    Twips height() const override
    {
        read("height");
        return height_;
    }
    void setLeft(Twips v) override
    {
        // The write is logged before the member changes. If the log throws, the old value stays,
        // as with a control that refused the assignment; the other setters keep this order.
        write("left", QString::number(v));
        left_ = v;
    }
    void setTop(Twips v) override
    {
        write("top", QString::number(v));
        top_ = v;
    }
    void setWidth(Twips v) override
    {
        write("width", QString::number(v));
        width_ = v;
    }
    void setHeight(Twips v) override
    {
        write("height", QString::number(v));
        height_ = v;
    }
    bool visible() const override
    {
        read("visible");
        return visible_;
    }
    void setVisible(bool v) override
    {
        write("visible", v ? QStringLiteral("true") : QStringLiteral("false"));
        visible_ = v;
    }
    // Neither logged nor able to fail, unlike the geometry reads.
    QString typeName() const override { return typeName_; }

    // From here on the accessors are for the test itself: they bypass the log, so checking a
    // result neither adds an entry nor sets off a prepared failure.
    const QString& name() const { return name_; }
    Twips leftValue() const { return left_; }
    Twips topValue() const { return top_; }
    Twips widthValue() const { return width_; }
    Twips heightValue() const { return height_; }
    bool visibleValue() const { return visible_; }
    // The natural size a picture gives a picture box or a video gives the player.
    void takeSize(Twips w, Twips h)
    {
        // Changes the size without logging, because the control under test did not assign it.
        width_ = w;
        height_ = h;
    }

protected:
    // Passes an operation such as "TextAusgabe.left?" and an empty line. The method can be const
    // because log_ is a reference, and constness does not extend to what it refers to.
    void read(const char* member) const { log_.call(base_ + u'.' + QLatin1String(member) + u'?', QString()); }
    void write(const char* member, const QString& value) const
    {
        // The operation uses base_ and the line uses name_: element 3 reports the operation
        // "TextAusgabe.visible" with the line "TextAusgabe(3).visible=true". A failure keyed on
        // the operation therefore concerns every element of the array.
        log_.call(base_ + u'.' + QLatin1String(member), name_ + u'.' + QLatin1String(member) + u'=' + value);
    }
    // Not owned; the log must outlive the control.
    CallLog& log_;
    QString base_, name_, typeName_;
    Twips left_, top_, width_, height_;
    bool visible_;
    QString fontName_;
    double fontSize_;
};

// The setters log and then store into public members, which a test reads directly without leaving
// a trace in the log.
class RecordingText : public RecordingPlaced<TextControl> {
public:
    RecordingText(CallLog& log, const ChildSpec& spec);
    QString fontName() const override
    {
        read("fontName");
        return fontName_;
    }
    double fontSize() const override
    {
        read("fontSize");
        return fontSize_;
    }
    void setFontSize(double v) override
    {
        write("fontSize", QString::number(v));
        fontSize_ = v;
    }
    void setFontClass(const QString& c) override
    {
        write("fontClass", c);
        fontClass = c;
    }
    std::int16_t alignment() const override
    {
        read("alignment");
        return alignmentValue;
    }
    void setAlignment(std::int16_t a) override
    {
        write("alignment", QString::number(a));
        alignmentValue = a;
    }
    void setText(const QString& t) override
    {
        write("text", t);
        text = t;
    }
    void setForeColor(Colour c) override
    {
        // Written in hexadecimal, as with the other colours in the log.
        write("foreColor", QString::number(c, 16));
        foreColor = c;
    }
    void setBackColor(Colour c) override
    {
        write("backColor", QString::number(c, 16));
        backColor = c;
    }
    void setTextOff(const QString& t) override
    {
        write("textOff", t);
        textOff = t;
    }

    // text starts from the spec; textOff and fontClass stay empty until they are set.
    QString text, textOff, fontClass;
    Colour foreColor = 0, backColor = 0;
    std::int16_t alignmentValue = 0;
};

// Assigning a picture to a key leaves its size alone, in contrast to RecordingPictureBox.
class RecordingKey : public RecordingPlaced<KeyControl> {
public:
    RecordingKey(CallLog& log, const ChildSpec& spec) : RecordingPlaced(log, spec, QStringLiteral("VWSKey")) {}
    double fontSize() const override
    {
        read("fontSize");
        return fontSize_;
    }
    void setFontSize(double v) override
    {
        write("fontSize", QString::number(v));
        fontSize_ = v;
    }
    void setPicture(const Picture& p) override
    {
        // Only the file name goes into the line; the whole picture is kept in the member.
        write("picture", p.file);
        picture = p;
    }
    void setEnabled(bool e) override
    {
        write("enabled", e ? QStringLiteral("true") : QStringLiteral("false"));
        enabled = e;
    }
    // Registering a handler is not logged, and a second one replaces the first. The test plays the
    // user by calling click, which must be set by then, since calling an empty std::function
    // throws.
    void onClick(std::function<void()> h) override { click = std::move(h); }
    Picture picture;
    bool enabled = true;
    std::function<void()> click;
};

class RecordingPictureBox : public RecordingPlaced<PictureBox> {
public:
    RecordingPictureBox(CallLog& log, const ChildSpec& spec, Twips twipsPerPixel)
        : RecordingPlaced(log, spec, QStringLiteral("VWSPicBox")), tpp_(twipsPerPixel)
    {
    }
    void setPicture(const Picture& p) override;
    void setBackColor(Colour c) override
    {
        write("backColor", QString::number(c, 16));
        backColor = c;
    }
    Picture picture;
    Colour backColor = 0;

private:
    // Twips per pixel, to turn a picture's pixel size into the box's size.
    Twips tpp_;
};

// Footer operations log under the fixed word "footer" and not under the control's name; only the
// geometry inherited from RecordingPlaced uses that name.
class RecordingFooter : public RecordingPlaced<Footer> {
public:
    RecordingFooter(CallLog& log, const ChildSpec& spec) : RecordingPlaced(log, spec, QStringLiteral("Fusszeile")) {}
    void setKeyEnabled(std::uint8_t key, bool enabled) override;
    bool keyEnabled(std::uint8_t key) override;
    void setKeyPicture(std::uint8_t key, const QString& fileName) override;
    void setKeyColor(std::uint8_t key, Colour) override;
    Colour keyColor(std::uint8_t key) override;
    void setKeyCode(std::uint8_t key, std::int16_t code) override;
    void onKeyClick(std::function<void(std::int16_t)> h) override { click = std::move(h); }

    // The state of one key before the control touches it: disabled, without a picture, in 0xC0C0C0
    // and with code 0.
    struct Key {
        QString picture;
        bool enabled = false;
        Colour colour = 0xC0C0C0;
        std::int16_t code = 0;
    };
    std::array<Key, 12> keys{};  // 1 to 11
    // One handler serves all keys; the test passes the number it wants delivered.
    std::function<void(std::int16_t)> click;

private:
    Key& key(std::uint8_t k);
};

// No time passes in this fake: the test calls tick itself, and neither the interval nor the
// enabled flag holds it back. It is not a placed control, so it has its own name and log members.
class RecordingTimer : public IntervalTimer {
public:
    RecordingTimer(CallLog& log, const ChildSpec& spec) : log_(log), name_(spec.name), interval_(spec.intervalMs) {}
    void setInterval(int ms) override
    {
        log_.call(name_ + QStringLiteral(".interval"), name_ + QStringLiteral(".interval=%1").arg(ms));
        interval_ = ms;
    }
    // Reading the interval or the enabled state is not logged.
    int interval() const override { return interval_; }
    void setEnabled(bool e) override
    {
        log_.call(name_ + QStringLiteral(".enabled"), name_ + QStringLiteral(".enabled=") + (e ? "true" : "false"));
        enabled_ = e;
    }
    bool enabled() const override { return enabled_; }
    void onTick(std::function<void()> h) override { tick = std::move(h); }
    const QString& name() const { return name_; }
    std::function<void()> tick;

private:
    CallLog& log_;
    QString name_;
    int interval_;
    // Starts disabled; the spec supplies only the name and the interval.
    bool enabled_ = false;
};

class RecordingVideo : public RecordingPlaced<VideoPlayer> {
public:
    RecordingVideo(CallLog& log, const ChildSpec& spec) : RecordingPlaced(log, spec, QStringLiteral("ActiveMovie")) {}
    void setFileName(const QString& f) override
    {
        write("FileName", f);
        fileName = f;
    }
    void setMovieWindowSize(int s) override;
    void setFullScreenMode(bool f) override
    {
        // Logged only; the mode is not kept and the size does not change.
        write("FullScreenMode", f ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Run and Stop leave a line and nothing more. No state change follows by itself; the test
    // raises the events through the stored handlers.
    void Run() override { write("Run", QString()); }
    void Stop() override { write("Stop", QString()); }
    void onOpenComplete(std::function<void()> h) override { openComplete = std::move(h); }
    void onStateChange(std::function<void(std::int32_t, std::int32_t)> h) override { stateChange = std::move(h); }
    void onError(std::function<void(std::int32_t, const QString&, const QString&)> h) override { error = std::move(h); }
    QString fileName;
    // At 15 twips per pixel this is 352 by 288 pixels. A test may change it before the control
    // asks for window size 0, which is when it is applied.
    Twips naturalWidth = 5280, naturalHeight = 4320;
    std::function<void()> openComplete;
    std::function<void(std::int32_t, std::int32_t)> stateChange;
    std::function<void(std::int32_t, const QString&, const QString&)> error;
};

class RecordingBrowser : public RecordingPlaced<WebBrowser> {
public:
    RecordingBrowser(CallLog& log, const ChildSpec& spec) : RecordingPlaced(log, spec, QStringLiteral("WebBrowser")) {}
    // Navigation does not complete by itself; the test calls downloadComplete when the page is to
    // count as loaded.
    void Navigate(const QString& p) override { write("Navigate", p); }
    void Stop() override { write("Stop", QString()); }
    void Quit() override;
    void onDownloadComplete(std::function<void()> h) override { downloadComplete = std::move(h); }
    std::function<void()> downloadComplete;
    // Set by Quit after its log entry, so it stays false if the log makes that call fail.
    bool quit = false;
};

class RecordingContainer : public RecordingPlaced<PlacedControl> {
public:
    // Reports the name from the spec, without an index, as its type name.
    RecordingContainer(CallLog& log, const ChildSpec& spec) : RecordingPlaced(log, spec, spec.name) {}
};

// A control's surface with a deterministic font: every character advances 10 twips times the
// font size over 10, "W" and "M" twice that.
class RecordingSurface : public ControlSurface {
public:
    RecordingSurface(CallLog& log, const SurfaceSpec& spec);
    // Size, colour and font reads on a surface are not logged, in contrast to those of placed
    // controls; the measuring calls are.
    Twips width() const override { return width_; }
    Twips height() const override { return height_; }
    void setWidth(Twips w) override
    {
        call("width", QString::number(w));
        width_ = w;
    }
    void setHeight(Twips h) override
    {
        call("height", QString::number(h));
        height_ = h;
    }
    void setBackColor(Colour c) override
    {
        call("backColor", QString::number(c, 16));
        backColor_ = c;
    }
    Colour backColor() const override { return backColor_; }
    QString fontName() const override { return fontName_; }
    void setFontName(const QString& n) override
    {
        call("fontName", n);
        fontName_ = n;
    }
    double fontSize() const override { return fontSize_; }
    void setFontSize(double s) override
    {
        call("fontSize", QString::number(s));
        fontSize_ = s;
    }
    Twips textWidth(const QString& text) override;
    qsizetype fittingLength(const QString& text, Twips width) override;
    std::unique_ptr<TextLayout> layOut(const QString& text, bool rightToLeft) override;
    // Only logged; nothing in the fake depends on it.
    void setAutoRedraw(bool on) override { call("autoRedraw", on ? QStringLiteral("true") : QStringLiteral("false")); }
    // Boxes and lines share one format and differ only in the operation's name. Nothing is
    // painted, so a test judges the drawing by its log lines and their order.
    void drawBox(float x1, float y1, float x2, float y2, Colour c) override { draw("box", x1, y1, x2, y2, c); }
    void drawLine(float x1, float y1, float x2, float y2, Colour c) override { draw("line", x1, y1, x2, y2, c); }
    void drawText(float x, float y, const QString& text, Colour c) override
    {
        // The line has the form "name.text=x,y,text,colour", with the colour in hexadecimal.
        call("text", QStringLiteral("%1,%2,%3,%4").arg(x).arg(y).arg(text).arg(c, 0, 16));
    }
    void clear() override { call("clear", QString()); }

    // Per character advance at size 10; the font scales it linearly.
    static Twips advance(QChar c) { return (c == u'W' || c == u'M') ? 20.0f : 10.0f; }
    // The number of textWidth calls, for tests that care how often a control measures its text.
    int measurements = 0;

private:
    void call(const char* member, const QString& value);
    void draw(const char* op, float x1, float y1, float x2, float y2, Colour c);
    CallLog& log_;
    QString name_;
    Twips width_, height_;
    Colour backColor_;
    QString fontName_;
    double fontSize_;
};

// Both of its reads are logged and can be made to fail; the answers come from two public members
// that a test may replace.
class RecordingLanguageSelector : public LanguageSelector {
public:
    RecordingLanguageSelector(CallLog& log, const ChildSpec& spec) : log_(log), name_(spec.name) {}
    std::int32_t currentLanguage() override;
    QString languageText(const QString& key) override;
    std::int32_t language = 1033;
    // By default the key comes back in angle brackets, "Start" as "<Start>", so a test can see in
    // a control's text which key was looked up.
    std::function<QString(const QString&)> texts = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };

private:
    CallLog& log_;
    QString name_;
};

// Makes recording fakes for a control's layout and keeps them reachable by name.
class RecordingKit : public ControlKit {
public:
    // The scale matters to picture boxes only, and is handed on to nested kits.
    explicit RecordingKit(CallLog& log, Twips twipsPerPixel = 15) : log_(log), tpp_(twipsPerPixel) {}

    std::unique_ptr<ControlSurface> makeSurface(const SurfaceSpec&) override;
    std::unique_ptr<IntervalTimer> makeTimer(const ChildSpec&) override;
    std::unique_ptr<TextControl> makeTextControl(const ChildSpec&) override;
    std::unique_ptr<LanguageSelector> makeLanguageSelector(const ChildSpec&) override;
    std::unique_ptr<KeyControl> makeKey(const ChildSpec&) override;
    std::unique_ptr<PictureBox> makePictureBox(const ChildSpec&) override;
    std::unique_ptr<Footer> makeFooter(const ChildSpec&) override;
    std::unique_ptr<PlacedControl> makeHeader(const ChildSpec&) override;
    std::unique_ptr<VideoPlayer> makeVideoPlayer(const ChildSpec&) override;
    std::unique_ptr<WebBrowser> makeWebBrowser(const ChildSpec&) override;
    std::unique_ptr<PlacedControl> makeContainer(const ChildSpec&) override;
    ControlKit& nestedKit(PlacedControl& container) override;

    // The fakes made so far; the kit's owner keeps them alive through the control.
    std::vector<RecordingSurface*> surfaces;
    // Each list is in creation order. Entries are not removed when a control is destroyed, so they
    // must not be used after that.
    std::vector<RecordingText*> texts;
    std::vector<RecordingKey*> keys;
    std::vector<RecordingPictureBox*> pictureBoxes;
    std::vector<RecordingTimer*> timers;
    std::vector<RecordingContainer*> containers;
    // For kinds kept in a single pointer, the one made last is held, and null means none has been
    // made.
    RecordingFooter* footer = nullptr;
    RecordingVideo* video = nullptr;
    RecordingBrowser* browser = nullptr;
    RecordingLanguageSelector* languageSelector = nullptr;
    RecordingKit* nested = nullptr;  // the last nested kit made

    // Leave out the index for a control that is not part of an array. The result is null when
    // there is no match, so test it before use.
    RecordingText* text(const QString& name, int index = -1) const;
    RecordingTimer* timer(const QString& name) const;

private:
    CallLog& log_;
    Twips tpp_;
    // Nested kits belong to this kit and end with it, while the controls they made belong to
    // whoever asked for them.
    std::vector<std::unique_ptr<RecordingKit>> nestedKits_;
};

}  // namespace tavro::testing
