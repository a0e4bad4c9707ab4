// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/control_kit.h"
#include "src/help/help.h"
#include "src/smsmail/smsmail.h"

#include <memory>

namespace tavro {

// An SMSMail control with its children made for its design-time layout, initialised.
std::unique_ptr<SMSMail> createSMSMail(Module& module, ControlKit& kit);

// A Help control with its children and its embedded SMSMail control, as a host places it. The
// SMSMail control is made with the Help control's own kit, in a container of that kit: the
// module embeds it this way, and so does every test.
// Creating it raises the initialisation of the embedded control, then of the Help control;
// destroying it raises the termination of the Help control, then of the embedded one, also
// when the Help control has terminated itself before. Does not take ownership of the module
// or the kit.
class HelpControl {
public:
    HelpControl(Module& module, ControlKit& kit);
    ~HelpControl();
    HelpControl(const HelpControl&) = delete;
    HelpControl& operator=(const HelpControl&) = delete;

    Help& help() { return *help_; }
    const Help& help() const { return *help_; }
    // The embedded notification control, or null when its container could not be made.
    SMSMail* smsmail() { return smsmail_; }
    const SMSMail* smsmail() const { return smsmail_; }

private:
    SMSMail* smsmail_ = nullptr;  // owned through the Help control's children
    std::unique_ptr<Help> help_;
};

}  // namespace tavro
