// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/smsmail/smsmail.h"

#include "src/shared/failure.h"
#include "src/shared/fault_kind.h"
#include "src/shared/colours.h"
#include "src/shared/notification_outcome.h"
#include "src/shared/procedure.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace tavro {

namespace {

// Writes a fault request into an HMI variable when a key is clicked, then polls that variable
// until it is empty again. Start supplies the fault code and machine name and switches the polling
// on; each tick derives the symbol, the key lock and the outcome line from what the HMI holds at
// that moment. Work runs in small steps through a Procedure, so one failed step does not stop
// those after it. UserControl_Initialize has to run before a tick can find its texts, because the
// language keys are built from the OCXName it stores.
const char* const keyPictures[5] = {nullptr, "_ESMS_", "_MSMS_", "_EMail_", "_MMail_"};
// The first digit chooses the variant, the second SMS (1) or e-mail (2).
const char* const keyPrefixes[5] = {nullptr, "11|", "21|", "12|", "22|"};

}  // namespace

// The handlers capture this, so the object must stay where it was built. Children that are missing
// are simply not wired.
SMSMail::SMSMail(Module& module, SMSMailChildren children)
    : module_(module), global_(module.global), children_(std::move(children))
{
    if (children_.WartenTimer)
        children_.WartenTimer->onTick([this] { WartenTimer_Timer(); });
    for (std::int16_t k = 1; k <= 4; ++k)
        if (children_.Senden[static_cast<size_t>(k)])
            children_.Senden[static_cast<size_t>(k)]->onClick([this, k] { Senden_Click(k); });
}

ControlSurface& SMSMail::surface() { return present(children_.surface, "SMSMail"); }
PictureBox& SMSMail::symbol() { return present(children_.WartenSym, "WartenSym"); }
IntervalTimer& SMSMail::timer() { return present(children_.WartenTimer, "WartenTimer"); }

KeyControl& SMSMail::key(int index)
{
    // Slot 0 of the array is never a key, so 0 is refused just as 5 is.
    if (index < 1 || index > 4)
        throw Failure(SubscriptOutOfRange, QStringLiteral("Subscript out of range: Senden(%1)").arg(index));
    return present(children_.Senden[static_cast<size_t>(index)], "Senden");
}

void SMSMail::Start(std::int16_t, const QString& MaschinenBezeichnung, std::int16_t, AutomationBool value) noexcept
{
    Procedure p(global_, lcSmsMail, QStringLiteral("Start"));
    state_.Gestartet = value;
    // The fault code is sampled only here. A later click sends the code of the last Start, and a
    // failed read keeps the previous one.
    p([&] { state_.HilfeFehler = module_.variables().read(QStringLiteral("Ch-1.intern<.hilfe_fehler>")).toInt16(); });
    state_.MaschinenBezeichnung = MaschinenBezeichnung;
    // Called directly so the display is right at once and not an interval later. It needs
    // Gestartet and the machine name, which is why both are stored first.
    WartenTimer_Timer();
    p([&] { timer().setEnabled(value == automationTrue); });
}

// For key 1, kind 1, number 5 and the text "Pump" the result is "11|Alarm:5 Pump". A kind outside
// 1 to 3 gives the prefix alone, and an index outside 1 to 4 gives no prefix.
QString SMSMail::requestText(std::int16_t Index, const FaultKind& kind, const QString& faultText)
{
    static const char* const words[] = {nullptr, "Alarm:", "Warning:", "BrandChange:"};
    const QString prefix = Index >= 1 && Index <= 4 ? QLatin1String(keyPrefixes[Index]) : QString();
    if (kind.art < 1 || kind.art > 3)
        return prefix;
    return prefix + QLatin1String(words[kind.art]) + QString::number(kind.number) + u' ' + faultText;
}

void SMSMail::Senden_Click(std::int16_t Index) noexcept
{
    Procedure p(global_, lcSmsMail, QStringLiteral("Senden_Click"));
    const QString prefix = Index >= 1 && Index <= 4 ? QLatin1String(keyPrefixes[Index]) : QString();
    std::unique_ptr<ProjectTexts> texts;
    // If the service could not be created, each later step that uses it fails with a Failure of
    // its own instead of dereferencing null, and the request is still written.
    const auto project = [&]() -> ProjectTexts& {
        if (!texts)
            throw objectNotSet(QStringLiteral("the project text service"));
        return *texts;
    };
    p([&] { texts = module_.createProjectTexts(); });
    p([&] { project().openProject(projectFile()); });
    p([&] { project().followUp(); });

    // Set to the prefix beforehand and replaced only after the lookup has returned, so an
    // exception in between leaves a usable request.
    QString request = prefix;
    const FaultKind kind = faultKindOf(state_.HilfeFehler);
    // The fault text is looked up in US English whatever the panel shows; a lookup that fails
    // leaves the request as the prefix alone, without a report.
    if (kind.art != 0)
        Procedure::ignoringErrors([&] {
            const QString text = project().textByKey(1033, kind.textKey(state_.MaschinenBezeichnung), 0);
            request = requestText(Index, kind, text);
        });
    // Closed before the service is released, and outside the lookup, so that a failed lookup does
    // not leave the project open.
    p([&] { project().closeProject(); });
    p([&] { texts.reset(); });
    // Optional news of the HMI side, read only where the HMI offers it; an HMI without it
    // reports nothing.
    if (gatewayOffered_ == true)
        Procedure::ignoringErrors([&] {
            previousOutcome_ = module_.variables().read(outcomeVariable(state_.MaschinenBezeichnung)).toText();
        });
    p([&] { module_.variables().write(requestVariable(state_.MaschinenBezeichnung), Value(request)); });
    // Shows the symbol and locks the keys at once, provided the control has been started.
    WartenTimer_Timer();
}

void SMSMail::WartenTimer_Timer() noexcept
{
    Procedure p(global_, lcSmsMail, QStringLiteral("WartenTimer_Timer"));
    // Once stopped, a tick changes nothing, so the symbol, keys and line stay as last shown.
    if (state_.Gestartet != automationTrue)
        return;
    Value request;
    bool read = false;
    p([&] {
        request = module_.variables().read(requestVariable(state_.MaschinenBezeichnung));
        read = true;
    });
    // An unreadable variable leaves the symbol and the keys as they are.
    if (!read)
        return;
    // Only empty, null and the empty text mean that the HMI has taken the request; a 0 or a single
    // blank still counts as waiting.
    const bool waiting = !(request.isEmpty() || request.isNull() || (request.isText() && request.toText().isEmpty()));
    const QString line = outcomeLine(waiting);
    // Redrawn only on a change, not on every tick. The new line is stored first because
    // drawOutcome reads it from shownOutcome_.
    if (line != shownOutcome_) {
        shownOutcome_ = line;
        drawOutcome(p);
    }
    // The symbol's visibility is the state; the keys change only with it.
    if (waiting) {
        if (p.test([&] { return !symbol().visible(); })) {
            p([&] { symbol().setVisible(true); });
            // Each key is a step of its own, so one that fails does not keep the others from being
            // locked.
            for (int k = 1; k <= 4; ++k)
                p([&] { key(k).setEnabled(false); });
        }
    } else if (p.test([&] { return symbol().visible(); })) {
        p([&] { symbol().setVisible(false); });
        for (int k = 1; k <= 4; ++k)
            p([&] { key(k).setEnabled(true); });
    }
}

// Picks the line in order of precedence: no offer gives none, a waiting request with the gateway
// offline gives the absence text, and otherwise the decoded outcome decides.
QString SMSMail::outcomeLine(bool waiting)
{
    // Both are optional news of the HMI side: an HMI without them reports nothing and shows
    // nothing, and after the first read of the online state, which it does not know, is asked
    // for neither again.
    if (gatewayOffered_ == false)
        return QString();
    std::optional<bool> online;
    QString raw;
    // A failed read or a null leaves online unset. On the first tick that settles the offer as
    // absent; later it only means that the state is unknown, which does not count as offline.
    Procedure::ignoringErrors([&] { online = module_.variables().read(gatewayOnlineVariable()).toBool(); });
    if (!gatewayOffered_)
        gatewayOffered_ = online.has_value();
    if (!*gatewayOffered_)
        return QString();
    Procedure::ignoringErrors(
        [&] { raw = module_.variables().read(outcomeVariable(state_.MaschinenBezeichnung)).toText(); });
    // Without a language selector, or when the lookup fails, the text is empty and no line
    // appears.
    const auto text = [&](const char* state) {
        QString t;
        Procedure::ignoringErrors([&] {
            if (children_.VWLanguage)
                t = children_.VWLanguage->languageText(notificationLineKey(state_.OCXName, state));
        });
        return t;
    };
    if (waiting && online == false)
        return text("NoGateway");
    const auto outcome = decodeOutcome(raw);
    // While a request waits, only "pending" is shown: a "sent" read at that time stays hidden
    // until the request variable is empty.
    if (!outcome || raw == previousOutcome_ || (waiting && outcome->state != QLatin1String("pending")))
        return QString();
    static const char* const states[] = {"pending",  "sent",      "failed",      "unconfirmed",
                                         "rejected", "escalated", "acknowledged"};
    // The list admits known states only; any other state ends in an empty line. "sent" is looked
    // up under "Sent".
    for (const char* state : states) {
        if (outcome->state != QLatin1String(state))
            continue;
        QString key = QString::fromLatin1(state);
        key[0] = key[0].toUpper();
        QString line = text(key.toLatin1().constData());
        // Reason, by and step quote the gateway, or whoever wrote the outcome; the panel shows
        // their beginnings.
        const QDateTime at = QDateTime::fromString(outcome->at, Qt::ISODate);
        return line.replace(QLatin1String("{reason}"), shortOutcomeText(outcome->reason))
            .replace(QLatin1String("{by}"), shortOutcomeText(outcome->by))
            .replace(QLatin1String("{step}"), shortOutcomeText(outcome->step))
            .replace(QLatin1String("{at}"),
                     at.isValid() ? at.toLocalTime().toString(QStringLiteral("HH:mm")) : QString());
    }
    return QString();
}

void SMSMail::drawOutcome(Procedure& p)
{
    // Clearing takes the frame with it, so the frame is drawn again before the line.
    p([&] { surface().clear(); });
    p([&] { Rahmen(0, 0, surface().width(), roundToInt16(surface().height() - 30)); });
    if (shownOutcome_.isEmpty())
        return;
    p([&] {
        // The font is set before textWidth measures the line, or the centring would use the width
        // in another font.
        surface().setFontName(QStringLiteral("Lucida Sans Unicode"));
        surface().setFontSize(18);
        // Centred on the screen like the symbol, under it.
        const Twips x = (module_.screen().screenWidthTwips() - surface().textWidth(shownOutcome_)) / 2;
        // A line wider than the screen would start left of the surface, so it starts at 60
        // instead: width 16000 on a 15000 screen gives -500, hence 60.
        surface().drawText(std::max<Twips>(x, 60), symbol().top() + symbol().height() + 300, shownOutcome_, white);
    });
}

void SMSMail::UserControl_Initialize() noexcept
{
    Procedure p(global_, lcSmsMail, QStringLiteral("UserControl_Initialize"));
    global_.HoleAufloesung(1280);
    state_.OCXName = global_.HoleOCXNamen();
    for (int k = 1; k <= 4; ++k)
        p([&] { global_.PosObjekt(&key(k), 0, 0, 0, 0, FontScaling::Unchanged); });
    for (int k = 1; k <= 4; ++k)
        p([&] {
            // With the OCXName "SMSMail", key 1 loads "SMSMail\SMSMail_ESMS_" followed by the
            // resolution text and ".gif".
            key(k).setPicture(global_.HoleBild(state_.OCXName + u'\\' + state_.OCXName + QLatin1String(keyPictures[k]) +
                                               global_.AufloesungText + QStringLiteral(".gif")));
        });
    p([&] {
        symbol().setPicture(
            global_.HoleBild(QStringLiteral("Standard\\Warten_") + global_.AufloesungText + QStringLiteral(".gif")));
    });
    // Centred on the whole screen's width, not the control's.
    p([&] { symbol().setLeft((module_.screen().screenWidthTwips() - symbol().width()) / 2); });
    // Height is taken from the control, unlike the width above, and the symbol's size is read
    // after its picture is set.
    p([&] { symbol().setTop((surface().height() - symbol().height()) / 2); });
}

// Redraws the surface only; the symbol keeps the position UserControl_Initialize gave it.
void SMSMail::UserControl_Resize() noexcept
{
    Procedure p(global_, lcSmsMail, QStringLiteral("UserControl_Resize"));
    if (!shownOutcome_.isEmpty()) {
        drawOutcome(p);
        return;
    }
    p([&] { surface().clear(); });
    p([&] { Rahmen(0, 0, surface().width(), roundToInt16(surface().height() - 30)); });
}

void SMSMail::UserControl_Show() noexcept {}

void SMSMail::UserControl_Terminate() noexcept
{
    // The timer stops before the error sink closes, so that no further tick has to report into a
    // closed sink.
    Procedure::ignoringErrors([&] { timer().setEnabled(false); });
    global_.closeErrorSink();
}

void SMSMail::BackColor(Colour value) noexcept
{
    Procedure p(global_, lcSmsMail, QStringLiteral("BackColor"));
    p([&] { surface().setBackColor(value); });
}

// Draws white edges at the top and left and grey ones at the bottom and right, each side 15 or 30
// units deep. With x2 = 3000 and y2 = 1000 the right lines lie at 2985 and 2970, and the bottom
// bar runs from 985 to 1000.
void SMSMail::Rahmen(float x1, float y1, float x2, std::int16_t y2) noexcept
{
    Procedure p(global_, lcSmsMail, QStringLiteral("Rahmen"));
    // The right edges lie inside x2, so that with x2 the control's width both stay on the
    // surface.
    p([&] { surface().drawBox(x1, y1, x2, y1 + 15, white); });
    p([&] { surface().drawBox(x1, sub16(y2, 15), x2, y2, grey); });
    p([&] { surface().drawLine(x1, y1, x1, sub16(y2, 15), white); });
    p([&] { surface().drawLine(x1 + 15, y1, x1 + 15, sub16(y2, 30), white); });
    p([&] { surface().drawLine(x2 - 15, y1 + 15, x2 - 15, y2, grey); });
    p([&] { surface().drawLine(x2 - 30, y1 + 30, x2 - 30, y2, grey); });
}

}  // namespace tavro
