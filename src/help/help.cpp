// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"

#include "src/shared/failure.h"
#include "src/shared/procedure.h"

namespace tavro {

// Connects the events of the child controls to the handlers and gives the other methods checked
// access to those children. The constructor wires the children that exist; a missing one fails
// later, when its accessor is called. The rest works out the free band for a view, builds the
// names of key pictures and trims spaces around texts.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    // The bound on start matters for text of blanks alone: three spaces leave start and end at 3,
    // and the result is empty.
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

// The parameter has been moved from when the body runs, so the wiring must go through children_.
Help::Help(Module& module, HelpChildren children)
    : module_(module), global_(module.global), children_(std::move(children))
{
    if (children_.Fusszeile)
        children_.Fusszeile->onKeyClick([this](std::int16_t key) { Fusszeile_TasteClick(key); });
    if (children_.TimerWeiterSchalt)
        children_.TimerWeiterSchalt->onTick([this] { TimerWeiterSchalt_Timer(); });
    if (children_.ActiveMovie) {
        children_.ActiveMovie->onOpenComplete([this] { ActiveMovie_OpenComplete(); });
        children_.ActiveMovie->onStateChange([this](std::int32_t o, std::int32_t n) { Activemovie_StateChange(o, n); });
        children_.ActiveMovie->onError([this](std::int32_t number, const QString& description, const QString& source) {
            ActiveMovie_Error(number, description, source);
        });
    }
    if (children_.WebBrowser)
        children_.WebBrowser->onDownloadComplete([this] { WebBrowser_DownloadComplete(); });
}

ControlSurface& Help::surface() { return present(children_.surface, "Help"); }
Footer& Help::footer() { return present(children_.Fusszeile, "Fußzeile"); }
NotificationChild& Help::notification() { return present(children_.SMSMail, "SMSMail"); }
VideoPlayer& Help::player() { return present(children_.ActiveMovie, "ActiveMovie"); }
WebBrowser& Help::browser() { return present(children_.WebBrowser, "WebBrowser"); }
PictureBox& Help::pictureBox() { return present(children_.BildBox, "BildBox"); }
TextControl& Help::heading() { return present(children_.Ueberschrift, "Überschrift"); }
LanguageSelector& Help::languageSelector() { return present(children_.VWLanguage, "VWLanguage"); }
IntervalTimer& Help::stepTimer() { return present(children_.TimerWeiterSchalt, "TimerWeiterSchalt"); }

Recordset& Help::recordset()
{
    // Datensatz is empty after a failed search in openTopicRecord; Untenanzeigen relies on this
    // throw to leave its lines empty.
    if (!state_.Datensatz)
        throw objectNotSet(QStringLiteral("Datensatz"));
    return *state_.Datensatz;
}

TextControl& Help::line(int index)
{
    if (index < 1 || index > 20)
        throw Failure(SubscriptOutOfRange, QStringLiteral("Subscript out of range: TextAusgabe(%1)").arg(index));
    return present(children_.TextAusgabe[static_cast<size_t>(index)], "TextAusgabe");
}

TextControl& Help::group(const QString& name, int index)
{
    auto* controls = children_.detailGroup(name);
    if (!controls)
        throw Failure(NoSuchMember, QStringLiteral("Object doesn't support this property or method: %1").arg(name));
    // Index 0 is accepted here, unlike in line(), which starts at 1.
    if (index < 0 || index > 4)
        throw Failure(SubscriptOutOfRange, QStringLiteral("Subscript out of range: %1(%2)").arg(name).arg(index));
    return present((*controls)[static_cast<size_t>(index)], name.toUtf8().constData());
}

// With 15 twips per pixel, a heading at 0 of height 450, a surface of 7200 and a footer of 900,
// top is 465 and height 5790.
std::pair<Twips, Twips> Help::band()
{
    const Twips top = heading().top() + heading().height() + 1 * global_.TwipsProPixelY;
    const Twips height = surface().height() - top - footer().height() - 3 * global_.TwipsProPixelY;
    return {top, height};
}

// OCXName is both folder and prefix: with OCXName X and AufloesungText 800, the word _MoviePlay_
// gives X\X_MoviePlay_800.gif.
QString Help::ownPicture(const QString& word) const
{
    return state_.OCXName + u'\\' + state_.OCXName + word + global_.AufloesungText + QStringLiteral(".gif");
}

QString Help::standardPicture(const QString& word) const
{
    return QStringLiteral("Standard\\") + word + global_.AufloesungText + QStringLiteral(".gif");
}

}  // namespace tavro
