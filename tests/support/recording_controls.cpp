// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tests/support/recording_controls.h"

namespace tavro::testing {

// Implements the fakes that stand in for controls: each operation goes to the shared call log
// first and then changes plain members that a test can read. RecordingKit creates them, hands
// ownership to the caller and keeps a raw pointer to each, by which tests reach them, so those
// pointers are good only while the control lives. Text measurement uses fixed character advances
// scaled by the font size, which makes the results the same on every machine. The constructor here
// fills in the values the design-time spec gives and uses an empty text and zero colours for the
// rest.
RecordingText::RecordingText(CallLog& log, const ChildSpec& spec)
    : RecordingPlaced(log, spec, QStringLiteral("VWSIndex"))
{
    text = spec.text.value_or(QString());
    foreColor = spec.foreColor.value_or(0);
    backColor = spec.backColor.value_or(0);
}

// The new size is set without a log line of its own. At 15 twips per pixel a picture of 32 by 16
// pixels makes the box 480 by 240 twips; an empty picture leaves the size as it was.
void RecordingPictureBox::setPicture(const Picture& p)
{
    write("picture", p.file);
    picture = p;
    // A picture box takes the picture's natural size when the picture is assigned.
    if (!p.isEmpty())
        takeSize(p.pixels.width() * tpp_, p.pixels.height() * tpp_);
}

// The one place that checks a key number. Keys count from 1, so the array has twelve slots and
// slot 0 is not reachable through here.
RecordingFooter::Key& RecordingFooter::key(std::uint8_t k)
{
    if (k < 1 || k > 11)
        throw Failure(SubscriptOutOfRange, QStringLiteral("no footer key %1").arg(k), QStringLiteral("Test"));
    return keys[k];
}

void RecordingFooter::setKeyEnabled(std::uint8_t k, bool enabled)
{
    // The call is logged before key checks the number, so a call with key 12 appears in the log
    // and then throws.
    log_.call(QStringLiteral("footer.enabled"),
              QStringLiteral("footer.key(%1).enabled=%2").arg(k).arg(enabled ? "true" : "false"));
    key(k).enabled = enabled;
}

bool RecordingFooter::keyEnabled(std::uint8_t k)
{
    // Reads carry a question mark in the operation name and pass an empty line, as in
    // RecordingPlaced::read.
    log_.call(QStringLiteral("footer.enabled?"), QString());
    return key(k).enabled;
}

// Stores the file name only; nothing is loaded.
void RecordingFooter::setKeyPicture(std::uint8_t k, const QString& fileName)
{
    log_.call(QStringLiteral("footer.picture"), QStringLiteral("footer.key(%1).picture=%2").arg(k).arg(fileName));
    key(k).picture = fileName;
}

void RecordingFooter::setKeyColor(std::uint8_t k, Colour c)
{
    // Colours are written in hexadecimal without a prefix or padding, so 0xC0C0C0 appears as
    // c0c0c0.
    log_.call(QStringLiteral("footer.color"), QStringLiteral("footer.key(%1).color=%2").arg(k).arg(c, 0, 16));
    key(k).colour = c;
}

Colour RecordingFooter::keyColor(std::uint8_t k)
{
    log_.call(QStringLiteral("footer.color?"), QString());
    return key(k).colour;
}

void RecordingFooter::setKeyCode(std::uint8_t k, std::int16_t code)
{
    log_.call(QStringLiteral("footer.code"), QStringLiteral("footer.key(%1).code=%2").arg(k).arg(code));
    key(k).code = code;
}

// Size 0 returns the player to the natural size of the video, without separate width and height
// lines; other values are logged and leave the size alone.
void RecordingVideo::setMovieWindowSize(int s)
{
    write("MovieWindowSize", QString::number(s));
    if (s == 0)
        takeSize(naturalWidth, naturalHeight);
}

void RecordingBrowser::Quit()
{
    write("Quit", QString());
    quit = true;
}

// Without a font in the spec the size is 10, at which the character advances apply unscaled.
RecordingSurface::RecordingSurface(CallLog& log, const SurfaceSpec& spec)
    : log_(log), name_(spec.name), width_(spec.width), height_(spec.height), backColor_(spec.backColor),
      fontName_(spec.font ? spec.font->name : QString()), fontSize_(spec.font ? spec.font->size : 10)
{
}

Twips RecordingSurface::textWidth(const QString& text)
{
    log_.call(name_ + QStringLiteral(".textWidth"), QString());
    // Counts textWidth calls alone; fittingLength and layOut do not add to it.
    ++measurements;
    Twips w = 0;
    for (QChar c : text)
        w += advance(c);
    // At size 20, "WAM" measures (20 + 10 + 20) * 2 = 100 twips.
    return w * static_cast<Twips>(fontSize_ / 10.0);
}

qsizetype RecordingSurface::fittingLength(const QString& text, Twips width)
{
    log_.call(name_ + QStringLiteral(".fittingLength"), QString());
    const auto scale = static_cast<Twips>(fontSize_ / 10.0);
    Twips w = 0;
    qsizetype n = 0;
    // The character that reaches the width exactly still fits. At size 10, "AWA" in 30 twips adds
    // up to 10, 30 and 40, so the result is 2. The size test comes first, which keeps text[n] in
    // range.
    while (n < text.size() && (w += advance(text[n]) * scale) <= width)
        ++n;
    return n;
}

// The recording font has no shaping: every character advances as it does alone.
std::unique_ptr<TextLayout> RecordingSurface::layOut(const QString& text, bool)
{
    log_.call(name_ + QStringLiteral(".layOut"), QString());
    // Keeps the pen position before each character and after the last one, so the width of any
    // range is one subtraction. "AWA" gives 0, 10, 30, 40, and the range from 1 to 3 is 40 - 10 =
    // 30 at size 10.
    struct AdditiveLayout : TextLayout {
        std::vector<Twips> pen{0};  // at size 10
        Twips scale = 1;
        Twips width(qsizetype from, qsizetype to) override { return (pen[size_t(to)] - pen[size_t(from)]) * scale; }
        bool keepsOwnAdvance(qsizetype) override { return true; }
        qsizetype reach(qsizetype from, Twips width) override
        {
            qsizetype to = from;
            // pen has one entry more than the text has characters, so the result can be the text's
            // end. If not even one character fits, from is returned. The parameter hides the
            // method width, hence this->.
            while (to + 1 < qsizetype(pen.size()) && this->width(from, to + 1) <= width)
                ++to;
            return to;
        }
    };
    auto layout = std::make_unique<AdditiveLayout>();
    // Fixed when the layout is made; a later change of the surface's font size does not reach it.
    layout->scale = static_cast<Twips>(fontSize_ / 10.0);
    for (QChar c : text)
        layout->pen.push_back(layout->pen.back() + advance(c));
    return layout;
}

void RecordingSurface::call(const char* member, const QString& value)
{
    log_.call(name_ + u'.' + QLatin1String(member), name_ + u'.' + QLatin1String(member) + u'=' + value);
}

// Produces lines such as "name.box(0,0,30,15,ff)", with the colour in hexadecimal.
void RecordingSurface::draw(const char* op, float x1, float y1, float x2, float y2, Colour c)
{
    log_.call(name_ + u'.' + QLatin1String(op), QStringLiteral("%1.%2(%3,%4,%5,%6,%7)")
                                                    .arg(name_, QLatin1String(op))
                                                    .arg(x1)
                                                    .arg(y1)
                                                    .arg(x2)
                                                    .arg(y2)
                                                    .arg(c, 0, 16));
}

std::int32_t RecordingLanguageSelector::currentLanguage()
{
    log_.call(name_ + QStringLiteral(".language?"), QString());
    return language;
}

QString RecordingLanguageSelector::languageText(const QString& key)
{
    log_.call(name_ + QStringLiteral(".languageText"), QString());
    // The log does not show which key was asked for; a test that needs it can supply its own texts
    // function.
    return texts(key);
}

std::unique_ptr<ControlSurface> RecordingKit::makeSurface(const SurfaceSpec& spec)
{
    auto s = std::make_unique<RecordingSurface>(log_, spec);
    // The pointer stays valid when the unique_ptr moves to the caller, since the object itself
    // does not move.
    surfaces.push_back(s.get());
    return s;
}

std::unique_ptr<IntervalTimer> RecordingKit::makeTimer(const ChildSpec& spec)
{
    auto t = std::make_unique<RecordingTimer>(log_, spec);
    timers.push_back(t.get());
    return t;
}

std::unique_ptr<TextControl> RecordingKit::makeTextControl(const ChildSpec& spec)
{
    auto t = std::make_unique<RecordingText>(log_, spec);
    texts.push_back(t.get());
    return t;
}

std::unique_ptr<LanguageSelector> RecordingKit::makeLanguageSelector(const ChildSpec& spec)
{
    auto l = std::make_unique<RecordingLanguageSelector>(log_, spec);
    // A single pointer, so a second selector replaces the first here.
    languageSelector = l.get();
    return l;
}

std::unique_ptr<KeyControl> RecordingKit::makeKey(const ChildSpec& spec)
{
    auto k = std::make_unique<RecordingKey>(log_, spec);
    keys.push_back(k.get());
    return k;
}

std::unique_ptr<PictureBox> RecordingKit::makePictureBox(const ChildSpec& spec)
{
    auto p = std::make_unique<RecordingPictureBox>(log_, spec, tpp_);
    pictureBoxes.push_back(p.get());
    return p;
}

std::unique_ptr<Footer> RecordingKit::makeFooter(const ChildSpec& spec)
{
    auto f = std::make_unique<RecordingFooter>(log_, spec);
    footer = f.get();
    return f;
}

std::unique_ptr<PlacedControl> RecordingKit::makeHeader(const ChildSpec& spec)
{
    auto c = std::make_unique<RecordingContainer>(log_, spec);
    // Headers and plain containers share this list, in the order they were made.
    containers.push_back(c.get());
    return c;
}

std::unique_ptr<VideoPlayer> RecordingKit::makeVideoPlayer(const ChildSpec& spec)
{
    auto v = std::make_unique<RecordingVideo>(log_, spec);
    video = v.get();
    return v;
}

std::unique_ptr<WebBrowser> RecordingKit::makeWebBrowser(const ChildSpec& spec)
{
    auto b = std::make_unique<RecordingBrowser>(log_, spec);
    browser = b.get();
    return b;
}

std::unique_ptr<PlacedControl> RecordingKit::makeContainer(const ChildSpec& spec)
{
    auto c = std::make_unique<RecordingContainer>(log_, spec);
    containers.push_back(c.get());
    return c;
}

ControlKit& RecordingKit::nestedKit(PlacedControl&)
{
    // Each call makes a new kit, even for the same container, with the same log and scale. Kits
    // are held by pointer so that references returned earlier survive growth of the vector.
    nestedKits_.push_back(std::make_unique<RecordingKit>(log_, tpp_));
    nested = nestedKits_.back().get();
    return *nested;
}

RecordingText* RecordingKit::text(const QString& name, int index) const
{
    // Builds the same form that RecordingPlaced gives its names, so index 3 looks for "name(3)".
    // Only this kit's own texts are searched, not those of nested kits.
    const QString full = index >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(index) : name;
    for (auto* t : texts)
        if (t->name() == full)
            return t;
    return nullptr;
}

RecordingTimer* RecordingKit::timer(const QString& name) const
{
    // Timer names carry no index, so of several timers with one name the first made is returned.
    for (auto* t : timers)
        if (t->name() == name)
            return t;
    return nullptr;
}

}  // namespace tavro::testing
