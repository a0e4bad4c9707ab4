// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// The module's four entry points: the only symbols it exports.
#include "module/class_factory.h"
#include "module/file_class_registry.h"
#include "module/installation_texts_object.h"
#include "module/module_file.h"
#include "module/module_object.h"
#include "src/packaging/registration.h"
#include "tavro/installation_texts.h"

using namespace tavro::com;

namespace {

// Answers the host's COM calls: whether the module may be unloaded, which factory makes a class's
// objects, and adding or removing the registration. Registering and unregistering both come here,
// so they work from the same entries, built for the file this code was loaded from. An unknown
// path or a standard exception becomes SELFREG_E_CLASS, as the function is noexcept.
HRESULT changeRegistration(bool add) noexcept
{
    try {
        const QString path = tavro::module::moduleFilePath();
        if (path.isEmpty())
            return SELFREG_E_CLASS;
        const auto entries = tavro::packaging::registrationEntries(tavro::packaging::library(), path);
        return add ? tavro::module::addToClassRegistry(entries) : tavro::module::removeFromClassRegistry(entries);
    } catch (const std::exception&) {
        return SELFREG_E_CLASS;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // S_FALSE is a success code too, so a caller has to compare with S_OK.
    return tavro::module::moduleInUse() ? S_FALSE : S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The installation's project texts, for hosts' sites: served, not registered.
    if (clsid == CLSID_TavroInstallationTexts)
        return tavro::module::createInstallationTextsFactory(riid, object);
    const tavro::module::ModuleClass* c = tavro::module::findModuleClass(clsid);
    // Reached with the object already cleared, so an unknown class leaves the caller a null
    // pointer.
    if (!c)
        return CLASS_E_CLASSNOTAVAILABLE;
    return tavro::module::createClassFactory(*c, riid, object);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() { return changeRegistration(true); }

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return changeRegistration(false); }
