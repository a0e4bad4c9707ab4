// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What a test or a headless host asks of a shown Help control besides its members: its state
// as JSON, and the steps an operator and the control's own timers take. The Help control
// answers it through QueryInterface once it is sited; SMSMail does not have it.

#include "tavro/com.h"

namespace tavro::com {

// {50ADEB7C-706A-4A02-9591-E1EE3AA62C72}
inline constexpr IID IID_ITavroDiagnostics{
    0x50ADEB7C, 0x706A, 0x4A02, {0x95, 0x91, 0xE1, 0xEE, 0x3A, 0xA6, 0x2C, 0x72}};
class ITavroDiagnostics : public IUnknown {
public:
    // The control's state as the text of one JSON object: the Help state ("state"), the
    // module's resolution state and report count ("module"), the control ("control"), every
    // child by name ("children"), the footer keys ("footer"), the embedded notification
    // control ("smsmail"), what was drawn ("drawing") and the operator messages ("messages"),
    // all of them the module's own (what the HMI received, its variable writes, key operations
    // and error reports, is the host's to record):
    // an array of the texts, exactly as shown and in the order shown, of every message any
    // control of the module has shown since the module's state was made (at the first site of
    // a control; it ends when the last sited control is released). The caller frees *json.
    virtual HRESULT Describe(BSTR* json) noexcept = 0;
    // Footer key 1 to 11, pressed through the key's own click, so a disabled key does nothing.
    // S_FALSE when the control has no footer.
    virtual HRESULT PressFooterKey(LONG key) noexcept = 0;
    // Notification key 1 to 4, clicked when enabled; S_FALSE when it is not there or disabled.
    virtual HRESULT PressNotificationKey(LONG key) noexcept = 0;
    // Fires the control's timer by name ("TimerWeiterSchalt", "WartenTimer"); S_FALSE when the
    // control has no such timer.
    virtual HRESULT Tick(BSTR timerName) noexcept = 0;
    // Runs the host's event loop for up to ms until the video has opened (S_OK, also when
    // there is none) or the time is up (S_FALSE).
    virtual HRESULT WaitForVideo(LONG ms) noexcept = 0;
    // The same until the video, once started, shows its first picture (S_OK also when there is
    // no video or it has not been started): what a screenshot of playback shows then is the
    // same at every run.
    virtual HRESULT WaitForVideoPicture(LONG ms) noexcept = 0;
    // The same for the page: loaded, painted and still for a moment.
    virtual HRESULT WaitForPage(LONG ms) noexcept = 0;

protected:
    ~ITavroDiagnostics() = default;
};

}  // namespace tavro::com
