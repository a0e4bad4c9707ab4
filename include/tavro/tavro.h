// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The identities of the Tavro library and its two controls, the dispatch ids of their members
// and their dual interfaces, as the module's type library describes them.

#include "tavro/com.h"

namespace tavro::com {

// {5A345E68-3B06-11D4-8AFA-0020CB081F7A}, version 7.1, locale 0x409
inline constexpr GUID LIBID_Tavro{0x5A345E68, 0x3B06, 0x11D4, {0x8A, 0xFA, 0x00, 0x20, 0xCB, 0x08, 0x1F, 0x7A}};

inline constexpr CLSID CLSID_Help{0x5A345E6A, 0x3B06, 0x11D4, {0x8A, 0xFA, 0x00, 0x20, 0xCB, 0x08, 0x1F, 0x7A}};
inline constexpr IID IID__Help{0x10F6D065, 0x5119, 0x4A89, {0x9A, 0x7C, 0xFA, 0x9B, 0x64, 0xB9, 0xA0, 0x97}};
inline constexpr IID DIID___Help{0x857CE240, 0xFBC2, 0x4E6E, {0xB4, 0xDA, 0xF3, 0xA0, 0x0D, 0xA3, 0x1B, 0x77}};

inline constexpr CLSID CLSID_SMSMail{0x0FD5A4CD, 0x6C6D, 0x46B5, {0xB3, 0x1B, 0x51, 0x63, 0x87, 0xFF, 0x2A, 0x3F}};
inline constexpr IID IID__SMSMail{0x7D6F4D48, 0xAC0B, 0x4A0A, {0x9C, 0xDA, 0x99, 0x45, 0x87, 0xC0, 0xBF, 0xFE}};
inline constexpr IID DIID___SMSMail{0x3E6B34A7, 0xEA3F, 0x463D, {0x99, 0xD3, 0xDB, 0x5F, 0x94, 0x01, 0xA8, 0x07}};
// The earlier version's identifiers, which the control still answers with its current ones.
inline constexpr IID IID_SMSMail___v0{0x9C4F733F, 0xCF67, 0x40A2, {0x81, 0xC3, 0x2B, 0x20, 0x98, 0x00, 0xB9, 0xE1}};
inline constexpr IID DIID___SMSMail_v0{0xF359E7C2, 0x50EE, 0x48D6, {0xB9, 0x6D, 0x9F, 0x81, 0x15, 0xEB, 0x2D, 0x66}};

inline constexpr const char* PROGID_Help = "Tavro.Help";
inline constexpr const char* PROGID_SMSMail = "Tavro.SMSMail";

// Dispatch ids.
inline constexpr DISPID DISPID_Help_FusszeileFreigabe = 0x60030007;
inline constexpr DISPID DISPID_Help_Rahmen = 0x60030008;
inline constexpr DISPID DISPID_Help_Untenanzeigen = 0x6003000D;
inline constexpr DISPID DISPID_SMSMail_Start = 0x68030004;
inline constexpr DISPID DISPID_SMSMail_Rahmen = 0x60030005;
inline constexpr DISPID DISPID_SMSMail_BackColor = 0x68030006;

// `_Help`, dual: every member by reference, as the type library has it.
class ITavroHelp : public IDispatch {
public:
    virtual HRESULT FusszeileFreigabe(VARIANT_BOOL* Freigabe) noexcept = 0;
    virtual HRESULT Rahmen(VARIANT* x1, VARIANT* y1, VARIANT* x2, SHORT* y2, LONG* Farbe1, LONG* Farbe2) noexcept = 0;
    virtual HRESULT Untenanzeigen(BSTR* Objektname, BSTR* AccessName) noexcept = 0;

protected:
    ~ITavroHelp() = default;
};

// `_SMSMail`, dual. Start and BackColor are write-only properties.
class ITavroSMSMail : public IDispatch {
public:
    virtual HRESULT put_Start(SHORT* Maschine, BSTR* MaschinenBezeichnung, SHORT* Fehlernummer,
                              VARIANT_BOOL value) noexcept = 0;
    virtual HRESULT Rahmen(VARIANT* x1, VARIANT* y1, VARIANT* x2, SHORT* y2) noexcept = 0;
    virtual HRESULT put_BackColor(LONG* value) noexcept = 0;

protected:
    ~ITavroSMSMail() = default;
};

}  // namespace tavro::com
