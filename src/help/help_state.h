// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/help/view.h"
#include "src/shared/database.h"
#include "src/shared/int16.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace tavro {

// The machine configuration of one footer key.
struct TastenEintrag {
    QString Bild;  // picture file name
    bool Aktiv = false;  // the key is configured for this machine
};

// The fields of one Help control: the machine and the fault, the topic, the display lines, the
// current view and the footer configuration. All start as 0, false, empty or no object.
struct HelpState {
    QString OCXName;
    QString SprachName;
    bool SMSMailVorhanden = false;
    bool HinterHilfe = false;
    Colour FarbeAlarm = 0;
    Colour FarbeWarnung = 0;
    Colour Hintergrundfarbe = 0;
    std::int16_t Maschine = 0;
    std::int16_t Fehlernummer = 0;
    std::int16_t Fehlerart = 0;
    QString FehlerartName;
    QString MaschinenBezeichnung;
    bool HTMLVorhanden = false;
    QString HTMLDatei;
    bool VideoVorhanden = false;
    QString VideoDatei;
    bool BildVorhanden = false;
    QString BildDatei;
    std::shared_ptr<Database> Datenbank;
    std::shared_ptr<Recordset> Datensatz;
    std::array<QString, 101> Zeilen;  // line 1 at index 0
    std::int16_t ZeilenAnzahl = 0;
    std::int16_t ErsteZeile = 0;
    bool BrowserLaedt = false;
    bool VideoGeladen = false;
    View Modus = View::PlainText;
    std::array<TastenEintrag, 11> Tasten;  // keys 1 to 10
    std::array<Colour, 12> TastenFarben{};  // keys 1 to 11
};

}  // namespace tavro
