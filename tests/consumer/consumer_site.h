// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The consumer's site over the installation's variables, folder and project texts.
#pragma once
#include <tavro/com_object.h>
#include <tavro/com_ptr.h>
#include <tavro/installation_texts.h>
#include <QApplication>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>
using namespace tavro::com;
// A BSTR carries its own length, so SysStringLen keeps any zero character inside the text, and a
// null BSTR counts as an empty string, as COM has it.
static QString text(BSTR b) { return b ? QString::fromUtf16(b, SysStringLen(b)) : QString(); }
// The caller owns the new BSTR. Handed out through an out parameter, it is the receiver's to free
// with SysFreeString.
static BSTR bstr(const QString& s) { return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), s.size()); }
// COM's rule for out parameters: the reference is added before the pointer goes out, and the
// receiver releases it. The services so stay alive for as long as somebody holds them.
template <class T> static HRESULT share(T* p, auto** out) { return p->AddRef(), *out = p, S_OK; }

// The panel's process variables: the installation's variables.json; writes are taken and kept.
struct Variables : ComObject<Implements<ITavroVariableService, IID_ITavroVariableService>> {
    // Keyed by variable name. main fills it before the help gets its site, since the help may read
    // from then on.
    QJsonObject values;
    HRESULT Read(BSTR name, VARIANT* value, EXCEPINFO*) noexcept override
    {
        const QJsonValue v = values.value(text(name));
        // Sets VT_EMPTY first, so a value that none of the branches takes, such as a JSON null or
        // an unknown name, still leaves a valid VARIANT.
        VariantInit(value);
        if (v.isBool())
            value->vt = VT_BOOL, value->boolVal = v.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        else if (v.isDouble())
            value->vt = VT_R8, value->dblVal = v.toDouble();
        else if (v.isString())
            value->vt = VT_BSTR, value->bstrVal = bstr(v.toString());
        return v.isUndefined() ? DISP_E_EXCEPTION : S_OK;  // an unknown variable fails
    }
    HRESULT Write(BSTR name, VARIANT* value, EXCEPINFO*) noexcept override
    {
        // insert replaces a value or adds the name, so a variable unknown to Read becomes known by
        // being written.
        return values.insert(text(name), value->vt == VT_BSTR ? QJsonValue(text(value->bstrVal)) : QJsonValue()), S_OK;
    }
};

// Paths through the host helper; the codes 1107, 1108 and 1111 leave the help, through the event loop.
struct Application : ComObject<Implements<ITavroApplicationService, IID_ITavroApplicationService>> {
    std::string root;
    HRESULT Path(BSTR name, BSTR* fullPath, EXCEPINFO*) noexcept override
    {
        // Without a path the out parameter is set to null, so the caller holds no stray pointer
        // beside the failure code.
        const auto path = installationPath(root, text(name).toStdString());
        *fullPath = path ? bstr(QString::fromStdString(*path)) : nullptr;
        return path ? S_OK : DISP_E_EXCEPTION;
    }
    HRESULT KeyOperation(LONG code, EXCEPINFO*) noexcept override
    {
        std::printf("key operation: %ld\n", long(code));
        // The zero timer lets this call return to the control before quit ends main's event loop.
        if (code == 1107 || code == 1108 || code == 1111)
            QTimer::singleShot(0, qApp, &QApplication::quit);
        return S_OK;
    }
};

struct Site : ComObject<Implements<ITavroSite, IID_ITavroSite>> {
    ComPtr<Variables> variables = ComPtr<Variables>::adopt(new Variables);
    ComPtr<Application> hmi = ComPtr<Application>::adopt(new Application);  // the application service
    // Must be filled before SetSite: CreateProjectTexts and GetLanguage call straight through it.
    ComPtr<ITavroInstallationTexts> texts;  // headings, captions and the request's fault texts
    // Not owned: the window lives on main's stack and is set before the site is handed over.
    QWidget* window = nullptr;
    HRESULT GetVariableService(ITavroVariableService** s) noexcept override { return share(variables.get(), s); }
    HRESULT GetApplicationService(ITavroApplicationService** a) noexcept override { return share(hmi.get(), a); }
    HRESULT CreateErrorSink(IDispatch** s) noexcept override { return *s = nullptr, E_NOTIMPL; }  // the module logs
    HRESULT CreateProjectTexts(ITavroProjectTexts** t) noexcept override { return texts->CreateProjectTexts(t); }
    HRESULT GetLanguage(ITavroLanguage** l) noexcept override { return texts->GetLanguage(l); }
    HRESULT GetParentWidget(void** widget) noexcept override { return *widget = window, S_OK; }
    HRESULT GetAmbientProperty(LPCOLESTR, VARIANT*) noexcept override { return DISP_E_MEMBERNOTFOUND; }
};
