// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What a host gives each control before anything else: its site. Through the site the control
// reaches the HMI runtime of the panel application (process variables, the application
// service with its key operation, the error sink, the project texts and the display
// language), the widget it is placed in, and the host's ambient settings. A third-party HMI
// supplies its runtime by implementing these interfaces; the panel host of this library
// implements them over its own substitutes.
//
// A failing call answers DISP_E_EXCEPTION and fills the EXCEPINFO it was given (when not
// null): wCode the failure's number (scode instead, with wCode 0, for a number that does not
// fit 16 bits), bstrDescription and bstrSource allocated with
// SysAllocString, which the caller frees. The control reports such a failure to the error sink
// under the procedure that made the call, and goes on.

#include "tavro/com.h"

namespace tavro::com {

// The HMI's process variables. Names are texts such as "Ch-1.intern<.hilfe_fehler>", passed
// verbatim; the service resolves them.
// {533D72C7-4B04-4E3E-B500-3974F5936DE1}
inline constexpr IID IID_ITavroVariableService{
    0x533D72C7, 0x4B04, 0x4E3E, {0xB5, 0x00, 0x39, 0x74, 0xF5, 0x93, 0x6D, 0xE1}};
class ITavroVariableService : public IUnknown {
public:
    // The variable's value: empty, null, VT_BOOL, VT_I2, VT_I4, VT_I8, VT_R4, VT_R8 or VT_BSTR.
    // The caller owns *value and clears it. An unknown name is a failure.
    virtual HRESULT Read(BSTR name, VARIANT* value, EXCEPINFO* failure) noexcept = 0;
    // The value is passed by reference; the control always passes a text.
    virtual HRESULT Write(BSTR name, VARIANT* value, EXCEPINFO* failure) noexcept = 0;

protected:
    ~ITavroVariableService() = default;
};

// The HMI's application service.
// {77134BD0-2214-474D-84E5-D2F41C23AB24}
inline constexpr IID IID_ITavroApplicationService{
    0x77134BD0, 0x2214, 0x474D, {0x84, 0xE5, 0xD2, 0xF4, 0x1C, 0x23, 0xAB, 0x24}};
class ITavroApplicationService : public IUnknown {
public:
    // The full path of a file name relative to the HMI installation, as the panel's Windows HMI
    // writes it: backslashes, any letter case ("program\HelpText.mdb", "Tavro\Tavro.ini",
    // "Program\Help\M1\Alarms\English\7.htm", "." for the installation itself). A host turns each
    // backslash into "/", matches each level without regard to case where the exact name is
    // missing, answers a name that does not exist all the same (the control checks it), and
    // refuses with a failure an absolute name, a drive letter or a ".." that leaves the
    // installation. The caller frees *fullPath.
    virtual HRESULT Path(BSTR relativeName, BSTR* fullPath, EXCEPINFO* failure) noexcept = 0;
    // Hands a key code to the HMI, which acts on it: 1107, 1108 and 1111 leave the help; the HMI
    // may release the control from inside this call.
    virtual HRESULT KeyOperation(LONG code, EXCEPINFO* failure) noexcept = 0;

protected:
    ~ITavroApplicationService() = default;
};

// The HMI's project text service: one object per use, opened on a project file. The
// notification control looks up the fault text of its request here: OpenProject receives the
// panel's Windows path "C:\Kestrano\Program\Kestrano.vws" as it stands (no name of the
// installation: installationPath refuses it, being absolute; in an installation it is the file
// "Program\Kestrano.vws"), TextByKey the language 1033 whatever the display language, the
// heading's text key with its "@" ("@Alarms.M1.7", "@Warnings.M1.3", "@MaterialChange.M1.2")
// and the option 0. A lookup that fails leaves the request without its text, and the control
// reports nothing of it, as the panels' HMI has it; a project that cannot be opened is reported.
// openInstallationTexts (tavro/installation_texts.h) gives the installation's, as tavro-panel
// has them.
// {DDFF6982-B850-4C41-AA7E-03AB7BFA4D0A}
inline constexpr IID IID_ITavroProjectTexts{
    0xDDFF6982, 0xB850, 0x4C41, {0xAA, 0x7E, 0x03, 0xAB, 0x7B, 0xFA, 0x4D, 0x0A}};
class ITavroProjectTexts : public IUnknown {
public:
    virtual HRESULT OpenProject(BSTR projectFile, EXCEPINFO* failure) noexcept = 0;
    virtual HRESULT FollowUp(EXCEPINFO* failure) noexcept = 0;
    // The text of a key in a language; the empty text for a key the project lacks.
    virtual HRESULT TextByKey(LONG language, BSTR key, LONG option, BSTR* text, EXCEPINFO* failure) noexcept = 0;
    virtual HRESULT CloseProject(EXCEPINFO* failure) noexcept = 0;

protected:
    ~ITavroProjectTexts() = default;
};

// The display language of the HMI, which the toolkit's text controls and language selector
// follow: a displayed text that begins with "@" is a key shown in this language. TextForKey
// receives the key without its "@": the heading's "Alarms.M1.7", the detail groups' captions
// "Tavro.10" to "Tavro.15", the notification outcome's "Tavro.Notify.Sent" and the like. A key
// without a text (S_FALSE) shows as written, with its "@". openInstallationTexts
// (tavro/installation_texts.h) gives the installation's, as tavro-panel has them.
// {949CC30B-E6EB-4D21-9360-4B4F0D2C9820}
inline constexpr IID IID_ITavroLanguage{0x949CC30B, 0xE6EB, 0x4D21, {0x93, 0x60, 0x4B, 0x4F, 0x0D, 0x2C, 0x98, 0x20}};
class ITavroLanguage : public IUnknown {
public:
    virtual HRESULT CurrentLanguage(LONG* language) noexcept = 0;
    // S_OK and the text, or S_FALSE when the project has no text for the key (without "@").
    virtual HRESULT TextForKey(BSTR key, BSTR* text) noexcept = 0;

protected:
    ~ITavroLanguage() = default;
};

// The control's site.
// {A9E55850-A8BA-4D1F-8306-69969DFCB88B}
inline constexpr IID IID_ITavroSite{0xA9E55850, 0xA8BA, 0x4D1F, {0x83, 0x06, 0x69, 0x96, 0x9D, 0xFC, 0xB8, 0x8B}};
class ITavroSite : public IUnknown {
public:
    // One variable service and one application service serve the whole module; the module asks
    // for each once, on first use, and keeps it until its last control is released.
    virtual HRESULT GetVariableService(ITavroVariableService** service) noexcept = 0;
    virtual HRESULT GetApplicationService(ITavroApplicationService** service) noexcept = 0;
    // A new error sink, asked for at the first report after the last one was closed. Its two
    // operations are called by name: "ErrMessage" (number: VT_R8, description, source,
    // procedure: VT_BSTR, all four by reference; first-call flag: VT_BOOL by value) and
    // "CloseMe" (no arguments).
    virtual HRESULT CreateErrorSink(IDispatch** sink) noexcept = 0;
    // A new project text object for each use.
    virtual HRESULT CreateProjectTexts(ITavroProjectTexts** texts) noexcept = 0;
    virtual HRESULT GetLanguage(ITavroLanguage** language) noexcept = 0;
    // The widget the control is placed in: a QWidget* of the Qt 6 the process runs, or null
    // for a control in a window of its own. The host runs a QApplication on the thread that
    // calls the controls.
    virtual HRESULT GetParentWidget(void** widget) noexcept = 0;
    // A setting of the host by name, DISP_E_MEMBERNOTFOUND when it has none:
    //   "FontSubstitute" (VT_BSTR)  the font family that stands in for fonts the machine lacks
    //   "MessageBoxes"   (VT_BOOL)  false: operator messages are logged and recorded only,
    //                               for a host without an operator
    //   "Keys"           (VT_BSTR)  changes to the keyboard keys that press the Help control's
    //                               keys, asked for when a Help control is sited: a
    //                               comma-separated list of KEY=TARGET, KEY as Qt writes a key
    //                               sequence ("F12", "Shift+F1", "Ctrl+1"), TARGET a footer key
    //                               "1" to "11", a notification key "sms1" to "sms4", or nothing
    //                               to take the key out. Without it, or when an entry is not
    //                               understood (logged as a warning of "tavro.help" naming the
    //                               entry), F1 to F11 press footer keys 1 to 11 and Shift+F1 to
    //                               Shift+F4 the notification keys 1 to 4.
    virtual HRESULT GetAmbientProperty(LPCOLESTR name, VARIANT* value) noexcept = 0;

protected:
    ~ITavroSite() = default;
};

// How a host holds a control: the control's part of the container protocol. A host creates
// the control, calls SetSite before anything else (the control initialises then, once), and
// then shows it. Releasing the last reference terminates the control. A host may release it
// from inside any call the control makes to the site and its services, as COM allows: the
// control then terminates when the host's call into it returns or, when the call came from the
// control's own widgets (a key, a timer), once its code is back in the event loop.
// {5CE91A5A-87A7-4624-9C98-DB5F54CB84A7}
inline constexpr IID IID_ITavroControl{0x5CE91A5A, 0x87A7, 0x4624, {0x9C, 0x98, 0xDB, 0x5F, 0x54, 0xCB, 0x84, 0xA7}};
class ITavroControl : public IUnknown {
public:
    // E_UNEXPECTED when a site is set already or no QApplication runs; the site's failures
    // during the initialisation go to the error sink, not to the caller.
    virtual HRESULT SetSite(ITavroSite* site) noexcept = 0;
    virtual HRESULT GetSite(ITavroSite** site) noexcept = 0;
    // The size of the control's own surface in twips; setting it raises the control's resize.
    virtual HRESULT SetExtent(FLOAT width, FLOAT height) noexcept = 0;
    virtual HRESULT GetExtent(FLOAT* width, FLOAT* height) noexcept = 0;
    // The container shows the control; raises its show event.
    virtual HRESULT Show() noexcept = 0;
    // The control's own widget (QWidget*), a child of the parent widget. The control owns it.
    virtual HRESULT GetWidget(void** widget) noexcept = 0;

protected:
    ~ITavroControl() = default;
};

}  // namespace tavro::com
