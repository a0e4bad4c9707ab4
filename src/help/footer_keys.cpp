// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/help/help.h"
#include "src/shared/colours.h"
#include "src/shared/procedure.h"
#include "tavro/key_operation.h"

#include <optional>

namespace tavro {

// Keeps the footer keys in step with the current view of the help and turns key clicks into
// actions. Keys 1 to 4 hide the old view, set Modus, lay the footer out again and show the new
// view; Modus must be set before the layout, which reads it. Keys 5 to 8 act within the view: they
// move the text, drive the player or leave the help. The player's events come back into the same
// footer, through VideoGeladen and through the enabled states of keys 7 and 8.
void Help::FusszeileAufbauen() noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("FußzeileAufbauen"));
    const HelpState& s = state_;
    const QString empty = QStringLiteral("Standard\\Empty.gif");
    // Both are needed: a video file that was found leaves key 1 disabled until the player has
    // opened it and ActiveMovie_OpenComplete lays the footer out again.
    const bool video = s.VideoVorhanden && s.VideoGeladen;
    const bool longText = s.ZeilenAnzahl > linesPerPage;

    // Each key's picture before its enabled state; no value leaves that part as it is.
    const auto key = [&](std::uint8_t k, std::optional<QString> picture, std::optional<bool> enabled) {
        if (picture)
            p([&] { footer().setKeyPicture(k, *picture); });
        // Tests whether a value was given, not the value: false still disables the key, nullopt
        // skips it.
        if (enabled)
            p([&] { footer().setKeyEnabled(k, *enabled); });
    };
    // Keys 7 and 8 outside the scrolling text: the machine's picture when configured, else the
    // empty picture and, except in view 0, disabled.
    const auto configured = [&](std::uint8_t k) {
        if (s.Tasten[k].Aktiv)
            key(k, trimBlanks(s.Tasten[k].Bild), std::nullopt);
        else
            key(k, empty, s.Modus == View::PlainText ? std::nullopt : std::optional<bool>(false));
    };

    switch (s.Modus) {
    case View::PlainText:
        key(1, std::nullopt, video);
        key(2, std::nullopt, s.BildVorhanden);
        key(3, std::nullopt, false);
        key(4, std::nullopt, s.SMSMailVorhanden);
        // Keys 5 to 8 get pictures here and no enabled state. The picture of key 7 must match the
        // click handler, which makes the same comparison: at exactly linesPerPage lines the text
        // fits, and key 7 leaves instead of paging.
        key(5, longText ? standardPicture(QStringLiteral("F_Up_")) : empty, std::nullopt);
        key(6, longText ? standardPicture(QStringLiteral("F_PageUp_")) : empty, std::nullopt);
        if (longText) {
            key(7, standardPicture(QStringLiteral("F_PageDown_")), std::nullopt);
            key(8, standardPicture(QStringLiteral("F_Down_")), std::nullopt);
        } else {
            configured(7);
            configured(8);
        }
        break;
    case View::Html:
    case View::Picture:
    case View::Notification:
        key(1, std::nullopt, video);
        key(2, std::nullopt, s.Modus == View::Picture ? false : s.BildVorhanden);
        key(3, std::nullopt, s.Modus != View::Html);
        key(4, std::nullopt, s.Modus == View::Notification ? false : s.SMSMailVorhanden);
        key(5, empty, false);
        key(6, empty, false);
        configured(7);
        configured(8);
        break;
    case View::Video:
        key(1, std::nullopt, false);
        key(2, std::nullopt, s.BildVorhanden);
        key(3, std::nullopt, true);
        key(4, std::nullopt, s.SMSMailVorhanden);
        key(5, empty, false);
        key(6, ownPicture(QStringLiteral("_MovieGross_")), std::nullopt);
        key(7, ownPicture(QStringLiteral("_MoviePlay_")), std::nullopt);
        key(8, ownPicture(QStringLiteral("_MoviePause_")), false);
        // Full screen and play need an open movie. Key 8 starts disabled and is enabled once the
        // player reports Running.
        key(6, std::nullopt, s.VideoGeladen);
        key(7, std::nullopt, s.VideoGeladen);
        break;
    default: break;
    }
    TimerWeiterSchalt_Timer();
}

// Locks the footer when Freigabe is false, else releases it. The release paints keys 1 to 10 in
// the colours a lock stored in TastenFarben, so a lock must come first.
void Help::FusszeileFreigabe(bool& Freigabe) noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("FußzeileFreigabe"));
    HelpState& s = state_;
    if (!Freigabe) {
        for (std::uint8_t k = 1; k <= 11; ++k) {
            // Read before the grey is set; the other way round the release would bring back grey.
            p([&] { s.TastenFarben[k] = footer().keyColor(k); });
            p([&] { footer().setKeyEnabled(k, false); });
            p([&] { footer().setKeyColor(k, keyFaceGrey); });
        }
        return;
    }
    // Keys 1 to 8 come back with the next layout, text display and step check.
    for (std::uint8_t k = 1; k <= 10; ++k) {
        if ((k == 9 || k == 10) && s.Tasten[k].Aktiv)
            p([&] { footer().setKeyEnabled(k, true); });
        p([&] { footer().setKeyColor(k, s.TastenFarben[k]); });
    }
    p([&] { footer().setKeyEnabled(11, true); });
}

// The terminate handler runs before the HMI gets the code, whereas key 11 sends its code without
// it. As separate steps, a failure in the first does not hold back the second.
void Help::leaveHelp(Procedure& p, KeyOperation code)
{
    p([&] { UserControl_Terminate(); });
    p([&] { module_.application().keyOperation(static_cast<std::int32_t>(code)); });
}

// The first switch chooses the view; the second acts within it and already sees the new Modus.
// Keys 1 to 4 and 11 match nothing in the second, so one click never does both.
void Help::Fusszeile_TasteClick(std::int16_t Taste) noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("Fußzeile_TasteClick"));
    HelpState& s = state_;
    // The views a key leaves: the media views always, the notification view unless the key
    // opens it.
    enum class Leaving : bool { MediaViews = false, AllViews = true };
    const auto clearViews = [&](Leaving leaving) {
        p([&] { browser().setVisible(false); });
        p([&] { pictureBox().setVisible(false); });
        p([&] { player().setVisible(false); });
        // Key 4 skips this part because it calls Start with automationTrue itself right after.
        if (leaving == Leaving::AllViews) {
            p([&] { notification().setVisible(false); });
            p([&] { notification().Start(0, s.MaschinenBezeichnung, s.Fehlernummer, automationFalse); });
        }
        if (s.VideoGeladen)
            p([&] { player().Stop(); });
    };

    switch (Taste) {
    case 1:
        clearViews(Leaving::AllViews);
        TexteDarstellen(false);
        s.Modus = View::Video;
        FusszeileAufbauen();
        VideoAnzeigen();
        break;
    case 2:
        clearViews(Leaving::AllViews);
        TexteDarstellen(false);
        s.Modus = View::Picture;
        FusszeileAufbauen();
        BildAnzeigen();
        break;
    case 3:
        clearViews(Leaving::AllViews);
        if (s.HTMLVorhanden) {
            s.Modus = View::Html;
            TexteDarstellen(false);
            p([&] { browser().setVisible(true); });
        } else {
            s.Modus = View::PlainText;
            TexteDarstellen(true);
        }
        FusszeileAufbauen();
        TextAnzeigen();
        break;
    case 4:
        clearViews(Leaving::MediaViews);
        TexteDarstellen(false);
        s.Modus = View::Notification;
        FusszeileAufbauen();
        p([&] { notification().Start(s.Maschine, s.MaschinenBezeichnung, s.Fehlernummer, automationTrue); });
        p([&] { notification().setVisible(true); });
        break;
    case 11:
        // The exit key only hands its code to the HMI; the help stays until the host ends it.
        p([&] { module_.application().keyOperation(static_cast<std::int32_t>(KeyOperation::ExitKey)); });
        break;
    default: break;
    }

    switch (s.Modus) {
    case View::PlainText:
        if (Taste == 5) {
            if (s.ErsteZeile > 0)
                p([&] { s.ErsteZeile = sub16(s.ErsteZeile, 1); });
            TextAnzeigen();
        } else if (Taste == 6) {
            p([&] { s.ErsteZeile = std::max<std::int16_t>(0, sub16(s.ErsteZeile, pageStep)); });
            TextAnzeigen();
        } else if (Taste == 7) {
            if (s.ZeilenAnzahl > linesPerPage) {
                p([&] {
                    // May overshoot, and is pulled back before the text is drawn. With
                    // linesPerPage + 3 lines, ErsteZeile 0 and a pageStep above 3, the result is
                    // 3, which keeps the last page full.
                    s.ErsteZeile = add16(s.ErsteZeile, pageStep);
                    if (s.ErsteZeile > s.ZeilenAnzahl - linesPerPage)
                        s.ErsteZeile = sub16(s.ZeilenAnzahl, linesPerPage);
                });
                TextAnzeigen();
            } else {
                leaveHelp(p, KeyOperation::LeaveByKey7);
            }
        } else if (Taste == 8) {
            if (s.ErsteZeile < s.ZeilenAnzahl - linesPerPage)
                p([&] { s.ErsteZeile = add16(s.ErsteZeile, 1); });
            TextAnzeigen();
        }
        break;
    case View::Html:
        if (Taste == 7)
            leaveHelp(p, KeyOperation::LeaveByKey7);
        else if (Taste == 8)
            leaveHelp(p, KeyOperation::LeaveByKey8);
        break;
    case View::Video:
        if (Taste == 6) {
            p([&] { player().Stop(); });
            p([&] { player().setFullScreenMode(true); });
            p([&] { player().Run(); });
        } else if (Taste == 7) {
            p([&] { player().setFullScreenMode(false); });
            p([&] { player().Run(); });
        } else if (Taste == 8) {
            p([&] { player().Stop(); });
        }
        break;
    case View::Picture:
    case View::Notification:
        if (Taste == 7)
            leaveHelp(p, KeyOperation::LeaveByKey7);
        break;
    default: break;
    }
}

void Help::ActiveMovie_OpenComplete() noexcept
{
    state_.VideoGeladen = true;
    FusszeileAufbauen();
}

void Help::Activemovie_StateChange(std::int32_t, std::int32_t newState) noexcept
{
    Procedure p(global_, lcHelp, QStringLiteral("Activemovie_StateChange"));
    // In the other views keys 7 and 8 page the text or leave the help. A stop reported after the
    // video view was left would otherwise enable key 7 and disable key 8 there.
    if (state_.Modus != View::Video)
        return;
    const auto is = [&](PlayerState state) { return newState == static_cast<std::int32_t>(state); };
    if (is(PlayerState::Stopped) || is(PlayerState::Paused)) {
        p([&] { footer().setKeyEnabled(7, true); });
        p([&] { footer().setKeyEnabled(8, false); });
    } else if (is(PlayerState::Running)) {
        p([&] { footer().setKeyEnabled(7, false); });
        p([&] { footer().setKeyEnabled(8, true); });
    }
}

}  // namespace tavro
