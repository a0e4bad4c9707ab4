// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tavro/installation_texts.h"

#include "tavro/class_registry.h"
#include "tavro/com_ptr.h"
#include "tavro/tavro.h"

#include <QString>

namespace tavro::com {

namespace {

// Opens the texts of an installation through a COM object and hands that object to the caller,
// turning local 8-bit strings into BSTRs on the way in and the error description back on the way
// out. The strings and the failure fields are freed before the result of Open is returned, and
// *texts stays null unless Open succeeds.
BSTR bstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), static_cast<UINT>(text.size()));
}

std::string text(BSTR b) { return b ? QString::fromUtf16(b, SysStringLen(b)).toLocal8Bit().toStdString() : ""; }

}  // namespace

HRESULT openInstallationTexts(const std::string& installation, LONG language, ITavroInstallationTexts** texts,
                              std::string* problem, const std::string& projectFile) noexcept
{
    if (!texts)
        return E_POINTER;
    *texts = nullptr;
    try {
        ComPtr<ITavroInstallationTexts> made;
        if (const HRESULT hr = createModuleObject(PROGID_Help, &CLSID_TavroInstallationTexts,
                                                  IID_ITavroInstallationTexts, made.putVoid(), problem);
            FAILED(hr))
            return hr;
        BSTR folder = bstr(QString::fromLocal8Bit(installation.c_str()));
        BSTR file = projectFile.empty() ? nullptr : bstr(QString::fromLocal8Bit(projectFile.c_str()));
        EXCEPINFO failure{};
        const HRESULT hr = made->Open(folder, file, language, &failure);
        SysFreeString(folder);
        SysFreeString(file);
        // Read before the failure's strings are freed below; an Open that fails without a
        // description gets the fixed text.
        if (FAILED(hr) && problem)
            *problem = failure.bstrDescription ? text(failure.bstrDescription) : "the project texts cannot be read";
        SysFreeString(failure.bstrDescription);
        SysFreeString(failure.bstrSource);
        SysFreeString(failure.bstrHelpFile);
        // made gives up its reference when it leaves scope, so the caller's pointer gets one of
        // its own.
        if (FAILED(hr))
            return hr;
        (*texts = made.get())->AddRef();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace tavro::com
