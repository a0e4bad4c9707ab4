// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/help/help_children.h"
#include "src/help/help_state.h"
#include "src/shared/module.h"
#include "tavro/key_operation.h"

#include <QString>

#include <cstdint>

namespace tavro {

class Procedure;

// The machine help viewer for one fault. The host raises its events as calls of the handlers
// below; nothing here ever throws out of a handler or a public method.
class Help {
public:
    // Wires the children's events to the handlers. Does not take ownership of the module.
    Help(Module& module, HelpChildren children);
    Help(const Help&) = delete;
    Help& operator=(const Help&) = delete;

    // Container events.
    void UserControl_Initialize() noexcept;
    void UserControl_Show() noexcept;
    void UserControl_Resize() noexcept;
    void UserControl_Terminate() noexcept;

    // Public methods of _Help.
    void FusszeileFreigabe(bool& Freigabe) noexcept;
    void Rahmen(float x1, float y1, float x2, std::int16_t y2, Colour Farbe1, Colour Farbe2) noexcept;
    void Untenanzeigen(const QString& Objektname, const QString& AccessName) noexcept;

    // Child events.
    void Fusszeile_TasteClick(std::int16_t Taste) noexcept;
    void TimerWeiterSchalt_Timer() noexcept;
    void ActiveMovie_OpenComplete() noexcept;
    void Activemovie_StateChange(std::int32_t oldState, std::int32_t newState) noexcept;
    void ActiveMovie_Error(std::int32_t number, const QString& description, const QString& source) noexcept;
    void WebBrowser_DownloadComplete() noexcept;

    // The text view and the other views.
    void TextAnzeigen() noexcept;
    void TexteDarstellen(bool Anzeigen) noexcept;
    void FusszeileAufbauen() noexcept;
    void BildAnzeigen() noexcept;
    void VideoAnzeigen() noexcept;

    const HelpState& state() const { return state_; }
    HelpState& state() { return state_; }
    HelpChildren& children() { return children_; }
    const HelpChildren& children() const { return children_; }

private:
    // Steps of the initialisation, reported under its name.
    void readEnvironment(Procedure& p);
    void findTopicFiles(Procedure& p);
    void openTopicRecord(Procedure& p);
    void layOutScreen(Procedure& p, std::int16_t& Rand);
    void buildTextView(Procedure& p, std::int16_t Rand);
    void ZeilenAufbauen(Procedure& p);
    void leaveHelp(Procedure& p, KeyOperation code);
    // A step of the show: a footer picture name of the INI file that the installation refuses
    // is reported, naming its entry.
    void checkFooterPictureName(Procedure& p, const QString& entry, const QString& picture);

    // Children, failing with "object not set" or "subscript out of range" when missing.
    ControlSurface& surface();
    Footer& footer();
    TextControl& line(int index);
    TextControl& group(const QString& name, int index);
    NotificationChild& notification();
    VideoPlayer& player();
    WebBrowser& browser();
    PictureBox& pictureBox();
    TextControl& heading();
    LanguageSelector& languageSelector();
    IntervalTimer& stepTimer();
    Recordset& recordset();
    // The free band between heading and footer: top and height.
    std::pair<Twips, Twips> band();
    QString ownPicture(const QString& word) const;
    QString standardPicture(const QString& word) const;

    Module& module_;
    MGlobal& global_;
    HelpChildren children_;
    HelpState state_;
};

// Blanks (spaces) removed from both ends; tabs and other characters stay.
QString trimBlanks(const QString& text);

}  // namespace tavro
