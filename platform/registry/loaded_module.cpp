// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "tavro/loaded_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <type_traits>
#include <utility>

namespace tavro::com {

HRESULT loadModule(const std::string& file, LoadedModule* module, std::string* problem) noexcept
{
    const auto fail = [&](HRESULT status, std::string why) {
        if (problem)
            *problem = std::move(why);
        return status;
    };
    if (!module)
        return E_POINTER;
    try {
        // dlopen looks a name without a slash up in the library path; a module is a file.
        std::error_code error;
        std::filesystem::path path = std::filesystem::absolute(file, error);
        if (error)
            path = file;
        LoadedModule loaded;
        loaded.file = path.string();
        void* handle = dlopen(loaded.file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return fail(CO_E_DLLNOTFOUND, "cannot load the module " + loaded.file + ": " + dlerror());
        const char* missing = nullptr;
        const auto find = [&](const char* name, auto& function) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            if (!function && !missing)
                missing = name;
        };
        find("DllGetClassObject", loaded.getClassObject);
        find("DllCanUnloadNow", loaded.canUnloadNow);
        find("DllRegisterServer", loaded.registerServer);
        find("DllUnregisterServer", loaded.unregisterServer);
        if (missing) {
            // Not a module: the host keeps nothing of it.
            dlclose(handle);
            return fail(CO_E_ERRORINDLL, "the module " + loaded.file + " has no " + missing);
        }
        *module = std::move(loaded);
        return S_OK;
    } catch (...) {
        // Only the texts' allocations throw here.
        return E_OUTOFMEMORY;
    }
}

}  // namespace tavro::com
