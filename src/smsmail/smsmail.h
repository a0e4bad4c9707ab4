// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"
#include "src/shared/fault_kind.h"
#include "src/shared/module.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavro {

class Procedure;

// The state of one notification control.
struct SMSMailState {
    AutomationBool Gestartet = automationFalse;  // the value last given to Start
    std::int16_t HilfeFehler = 0;  // the fault code as the HMI holds it
    QString MaschinenBezeichnung;
    QString OCXName;
};

struct SMSMailChildren {
    std::unique_ptr<ControlSurface> surface;
    std::unique_ptr<IntervalTimer> WartenTimer;
    std::unique_ptr<PictureBox> WartenSym;
    std::array<std::unique_ptr<KeyControl>, 5> Senden;  // 1 to 4
    std::unique_ptr<LanguageSelector> VWLanguage;
};

// Sends the current fault as an SMS or e-mail request: writes a request text into a process
// variable and shows a waiting symbol, with its keys locked, until the HMI has emptied it.
// Where the HMI tells what became of the requests (a notification gateway's outcome variable
// and online state, see notification_outcome.h), one line under the symbol says it in the
// panel's language; where it does not, nothing is shown and nothing is reported.
class SMSMail {
public:
    // Wires the children's events. Does not take ownership of the module.
    SMSMail(Module& module, SMSMailChildren children);
    SMSMail(const SMSMail&) = delete;
    SMSMail& operator=(const SMSMail&) = delete;

    void UserControl_Initialize() noexcept;
    void UserControl_Resize() noexcept;
    void UserControl_Show() noexcept;
    void UserControl_Terminate() noexcept;

    // Public members of _SMSMail. Maschine and Fehlernummer have no effect: the fault is read
    // from the HMI.
    void Start(std::int16_t Maschine, const QString& MaschinenBezeichnung, std::int16_t Fehlernummer,
               AutomationBool value) noexcept;
    void BackColor(Colour value) noexcept;
    void Rahmen(float x1, float y1, float x2, std::int16_t y2) noexcept;

    void Senden_Click(std::int16_t Index) noexcept;
    void WartenTimer_Timer() noexcept;

    const SMSMailState& state() const { return state_; }
    SMSMailChildren& children() { return children_; }

    // The request text a key (1 to 4) writes for a fault whose English text is faultText: the
    // key's prefix, then the fault's kind and number and the text.
    static QString requestText(std::int16_t Index, const FaultKind& kind, const QString& faultText);
    // Where the HMI keeps the project texts.
    static QString projectFile() { return QStringLiteral("C:\\Kestrano\\Program\\Kestrano.vws"); }

private:
    ControlSurface& surface();
    // The line for the request's outcome, or the gateway's absence; empty for none.
    QString outcomeLine(bool waiting);
    // Redraws the surface: the frame, and the outcome line when there is one.
    void drawOutcome(Procedure& p);
    PictureBox& symbol();
    KeyControl& key(int index);
    IntervalTimer& timer();

    Module& module_;
    MGlobal& global_;
    SMSMailChildren children_;
    SMSMailState state_;
    // What the outcome variable held when the last request was written: the previous request's
    // outcome, not shown as this one's.
    QString previousOutcome_;
    QString shownOutcome_;
    // Whether the HMI offers a gateway's outcome and online state: unknown until the first tick
    // asks for the online state; an HMI that does not know it offers neither, and neither is
    // read again.
    std::optional<bool> gatewayOffered_;
};

}  // namespace tavro
