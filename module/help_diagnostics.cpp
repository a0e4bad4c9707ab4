// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/help_diagnostics.h"

#include "src/shared/procedure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <limits>

namespace tavro::module {

namespace {

// Turns a live help screen into one JSON object and moves such a screen along without an operator.
// The describe overloads each render one kind of child on top of the shared placement, and
// describeHelp joins them with the help state, module, footer and notification data. The wait
// functions hand a condition to waitFor, which runs the event loop until the condition holds or
// the time is up. They then test the condition once more, because waitFor does not say which of
// the two ended it.
QJsonValue colour(Colour c) { return static_cast<qint64>(c); }

// An empty path becomes JSON null, so a reader can tell "no file" from a file name without
// comparing strings.
QJsonValue fileOrNull(const QString& file) { return file.isEmpty() ? QJsonValue() : QJsonValue(file); }

// A child as the dump shows it: its place, and what each kind of child adds.
template <class Port>
QJsonObject placed(const qt::QtPlaced<Port>& c)
{
    return QJsonObject{
        {"left", c.left()}, {"top", c.top()}, {"width", c.width()}, {"height", c.height()}, {"visible", c.visible()}};
}

QJsonObject describe(const qt::QtTextControl& c)
{
    QJsonObject o = placed(c);
    o.insert("text", c.shownText());
    o.insert("foreColor", colour(c.foreColor()));
    o.insert("backColor", colour(c.backColor()));
    o.insert("alignment", c.alignment());
    o.insert("fontClass", c.fontClass().isEmpty() ? QJsonValue() : QJsonValue(c.fontClass()));
    o.insert("fontSize", c.fontSize());
    return o;
}

QJsonObject describe(const qt::QtKey& c)
{
    QJsonObject o = placed(c);
    o.insert("enabled", c.enabled());
    o.insert("picture", fileOrNull(c.picture()));
    return o;
}

QJsonObject describe(const qt::QtPictureBox& c)
{
    QJsonObject o = placed(c);
    o.insert("backColor", colour(c.backColor()));
    o.insert("picture", fileOrNull(c.picture()));
    return o;
}

QJsonObject describe(const qt::QtVideoPlayer& c)
{
    QJsonObject o = placed(c);
    o.insert("fileName", c.fileName());
    o.insert("opened", c.opened());
    o.insert("state", c.state());
    return o;
}

QJsonObject describe(const qt::QtWebBrowser& c)
{
    QJsonObject o = placed(c);
    o.insert("page", fileOrNull(c.page()));
    o.insert("loaded", c.loaded());
    return o;
}

// Takes the child kinds that have no overload of their own, through their QtPlaced base. For the
// kinds above, the exact match beats this conversion to the base, so a new overload needs no
// change here.
template <class Port>
QJsonObject describe(const qt::QtPlaced<Port>& c)
{
    return placed(c);
}

QJsonArray footerKeys(const qt::QtFooter& footer)
{
    QJsonArray a;
    // Footer keys count from 1 and 11 is included, so array position 0 holds key 1.
    for (std::uint8_t k = 1; k <= 11; ++k) {
        const qt::QtFooter::Key& key = footer.keyAt(k);
        a.append(QJsonObject{{"key", k},
                             {"picture", fileOrNull(key.picture)},
                             {"enabled", key.enabled},
                             {"color", colour(key.colour)},
                             {"code", key.code}});
    }
    return a;
}

QJsonObject helpState(const HelpState& s)
{
    QJsonArray lines;
    // Both limits are needed: the count may be smaller than the vector, and a count beyond its
    // size must not read past the end. A count of 5 with 3 stored lines gives 3.
    for (int i = 0; i < s.ZeilenAnzahl && i < static_cast<int>(s.Zeilen.size()); ++i)
        lines.append(s.Zeilen[static_cast<size_t>(i)]);
    QJsonArray keys, colours;
    // Slot 0 is left out, so key k stands at position k - 1. The colours below run to 11, one
    // further than the keys.
    for (int k = 1; k <= 10; ++k)
        keys.append(QJsonObject{{"Bild", s.Tasten[static_cast<size_t>(k)].Bild},
                                {"Aktiv", s.Tasten[static_cast<size_t>(k)].Aktiv}});
    for (int k = 1; k <= 11; ++k)
        colours.append(colour(s.TastenFarben[static_cast<size_t>(k)]));
    // Datenbank and Datensatz are written only as present or not; the objects behind them have no
    // JSON form.
    return QJsonObject{
        {"OCXName", s.OCXName},
        {"SprachName", s.SprachName},
        {"SMSMailVorhanden", s.SMSMailVorhanden},
        {"HinterHilfe", s.HinterHilfe},
        {"FarbeAlarm", colour(s.FarbeAlarm)},
        {"FarbeWarnung", colour(s.FarbeWarnung)},
        {"Hintergrundfarbe", colour(s.Hintergrundfarbe)},
        {"Maschine", s.Maschine},
        {"Fehlernummer", s.Fehlernummer},
        {"Fehlerart", s.Fehlerart},
        {"FehlerartName", s.FehlerartName},
        {"MaschinenBezeichnung", s.MaschinenBezeichnung},
        {"HTMLVorhanden", s.HTMLVorhanden},
        {"HTMLDatei", s.HTMLDatei},
        {"VideoVorhanden", s.VideoVorhanden},
        {"VideoDatei", s.VideoDatei},
        {"BildVorhanden", s.BildVorhanden},
        {"BildDatei", s.BildDatei},
        {"Datenbank", s.Datenbank != nullptr},
        {"Datensatz", s.Datensatz != nullptr},
        {"Zeilen", lines},
        {"ZeilenAnzahl", s.ZeilenAnzahl},
        {"ErsteZeile", s.ErsteZeile},
        {"BrowserLaedt", s.BrowserLaedt},
        {"VideoGeladen", s.VideoGeladen},
        {"Modus", static_cast<int>(s.Modus)},
        {"Tasten", keys},
        {"TastenFarben", colours},
    };
}

// A page paints in the web engine's own processes, in several frames; one that does not say
// when it has painted (its scripts keep it busy) counts as painted once it has kept still this long,
// and once it has had pageAnswerMs to say so: on a busy machine a large picture decodes for longer
// than the page keeps still, and the page says it has painted it only after that.
constexpr int pageStillMs = 300;
constexpr int pageAnswerMs = 3000;

}  // namespace

QJsonObject describeHelp(const HelpWidget& w, const Module& module)
{
    const HelpControl& control = w.control();
    const MGlobal& g = module.global;
    QJsonObject children;
    // The variant holds pointers of the concrete child types, so the visit picks the describe
    // overload at compile time. A kind added to the variant must fit one of them, or this stops
    // compiling.
    for (const auto& [name, child] : w.made().children)
        children.insert(name, std::visit([](const auto* c) { return describe(*c); }, child));
    QJsonObject smsmail;
    // Without an embedded SMSMail the object stays empty, so the "smsmail" entry is present either
    // way.
    if (const SMSMail* s = control.smsmail())
        smsmail = QJsonObject{{"Gestartet", s->state().Gestartet},
                              {"HilfeFehler", s->state().HilfeFehler},
                              {"MaschinenBezeichnung", s->state().MaschinenBezeichnung}};
    const PanelContext& context = w.context();
    const ControlSurface* surface = control.help().children().surface.get();
    // Whether the fault's record was found in the help-text database: null where none is looked
    // for (a page, no fault of kind 1 or 2).
    QJsonValue definition;
    // Three outcomes: null without a record set, true for a match, false for no match. An error
    // while asking leaves found at false, so it reads as no match and not as null.
    if (Recordset* records = control.help().state().Datensatz.get()) {
        bool found = false;
        Procedure::ignoringErrors([&] { found = !records->NoMatch(); });
        definition = found;
    }
    // Width and height are in twips either way: without a surface the widget's pixels are
    // converted, so 800 pixels at 15 twips each give 12000.
    return QJsonObject{
        {"state", helpState(control.help().state())},
        {"topic", QJsonObject{{"definition", definition}}},
        {"module", QJsonObject{{"Aufloesung", g.Aufloesung},
                               {"FaktorX", g.FaktorX},
                               {"FaktorY", g.FaktorY},
                               {"TwipsProPixelX", g.TwipsProPixelX},
                               {"TwipsProPixelY", g.TwipsProPixelY},
                               {"Arabisch", g.Arabisch},
                               {"FehlerAnzahl", g.FehlerAnzahl}}},
        {"control", QJsonObject{{"width", surface ? surface->width() : w.width() * context.twipsPerPixel},
                                {"height", surface ? surface->height() : w.height() * context.twipsPerPixel},
                                {"backColor", colour(w.backColor())}}},
        {"children", children},
        {"footer", w.made().footer ? footerKeys(*w.made().footer) : QJsonArray()},
        {"smsmail", smsmail},
        {"drawing", context.drawing},
    };
}

bool tickTimer(MadeControls& made, const QString& name)
{
    const auto it = made.timers.find(name);
    if (it == made.timers.end())
        return false;
    // Fires the timer at once, without waiting for its interval.
    it->second->fire();
    return true;
}

bool waitForVideo(MadeControls& made, int ms)
{
    // made.video is read afresh at each check, and a video that is absent ends the wait at once.
    waitFor(ms, [&] { return !made.video || made.video->opened(); });
    return !made.video || made.video->opened();
}

bool waitForVideoPicture(MadeControls& made, int ms)
{
    const auto shown = [&] { return !made.video || !made.video->awaitingFirstPicture(); };
    waitFor(ms, shown);
    return shown();
}

bool waitForPage(MadeControls& made, int ms)
{
    QtWebBrowser* browser = made.browser;
    // A browser that has not started a page has nothing to paint, so waiting would only use up the
    // time.
    if (!browser || !browser->started())
        return true;
    // The browser hears of every paint from the page's start, so a page that painted before
    // the wait has only to stay still.
    browser->askWhenPainted();
    QElapsedTimer asked;
    asked.start();
    const auto settled = [&] {
        // For the first 3000 ms after asking, the stillness demanded is the largest int, which no
        // real wait reaches, so only the page's own answer can settle it. After that 300 ms of
        // stillness is enough. A call with ms at 2000 therefore ends before stillness can count.
        return browser->settled(asked.elapsed() < pageAnswerMs ? std::numeric_limits<int>::max() : pageStillMs);
    };
    waitFor(ms, settled);
    return settled();
}

void waitFor(int ms, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The clock is tested first: with ms at 0 or below neither done nor the event loop runs. An
    // empty done means waiting out the full time.
    while (clock.elapsed() < ms && !(done && done())) {
        // Events are handled in slices of about 20 ms so that done is asked often; the short sleep
        // keeps an idle wait from taking a whole processor core. A slow handler can carry the wait
        // past ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

}  // namespace tavro::module
