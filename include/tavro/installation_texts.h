// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The project texts of an HMI installation, ready for a host's site: the display language with
// the texts the text controls show (what ITavroSite::GetLanguage answers) and the project text
// service the notification control looks its fault texts up in (what CreateProjectTexts
// answers). They are read by the module's own reader of the installation's project file
// ("Program\Kestrano.vws", a database with the table Texts: TextKey, Language, Text), the one
// tavro-panel's site uses, so a host shows the same headings and captions and sends the same
// request texts as tavro-panel. Part of the host helper (Tavro::ClassRegistry).

#include "tavro/installation_path.h"
#include "tavro/site.h"

#include <string>

namespace tavro::com {

// A class the module serves beside its controls, not registered: a host reaches it through the
// module of Tavro.Help (openInstallationTexts below).
// {4A426BD8-8F29-427F-A60A-4D95794E7670}
inline constexpr CLSID CLSID_TavroInstallationTexts{
    0x4A426BD8, 0x8F29, 0x427F, {0xA6, 0x0A, 0x4D, 0x95, 0x79, 0x4E, 0x76, 0x70}};
// {86C83AB8-4D53-4A8B-96E8-DDACC2605C5A}
inline constexpr IID IID_ITavroInstallationTexts{
    0x86C83AB8, 0x4D53, 0x4A8B, {0x96, 0xE8, 0xDD, 0xAC, 0xC2, 0x60, 0x5C, 0x5A}};
class ITavroInstallationTexts : public IUnknown {
public:
    // Reads the project file of the installation folder: the file projectFile names (a path of
    // this machine) or, when it is null or empty, the installation's "Program\Kestrano.vws",
    // which is where the panel's "C:\Kestrano\Program\Kestrano.vws" lies in an installation.
    // language is the display language (1033 English, 1031 German, 1025 Arabic). A folder that
    // does not exist or a file that cannot be read fails with its name in the EXCEPINFO; the
    // texts are then empty and every key shows as written. Called once, before the others.
    virtual HRESULT Open(BSTR installation, BSTR projectFile, LONG language, EXCEPINFO* failure) noexcept = 0;
    // The display language: CurrentLanguage the language given to Open, TextForKey a key's
    // text in it (S_FALSE for a key the file lacks). What ITavroSite::GetLanguage answers.
    virtual HRESULT GetLanguage(ITavroLanguage** language) noexcept = 0;
    // A new project text service over the same installation: OpenProject takes the panel's
    // path "C:\Kestrano\Program\Kestrano.vws" (or the projectFile given to Open), TextByKey a
    // key with or without its "@". What ITavroSite::CreateProjectTexts answers.
    virtual HRESULT CreateProjectTexts(ITavroProjectTexts** texts) noexcept = 0;

protected:
    ~ITavroInstallationTexts() = default;
};

// The project texts of the installation folder installation, in the display language language,
// made by the module registered for Tavro.Help (see tavro/class_registry.h) and opened on the
// installation's project file, or on projectFile where that is not empty (as Open takes it).
// S_OK and the caller's reference in *texts; else *texts is null and *problem (when not null)
// says what failed: the class registry or the module as createInstance says it, or the
// installation and its project file. Texts in the system's 8-bit encoding.
HRESULT openInstallationTexts(const std::string& installation, LONG language, ITavroInstallationTexts** texts,
                              std::string* problem, const std::string& projectFile = {}) noexcept;

}  // namespace tavro::com
