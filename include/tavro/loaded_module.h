// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// A module file loaded into the host's process, with its four entry points. A loaded module
// stays loaded until the process ends, as COM keeps its in-process servers: objects of it may
// outlive the host's last look at them. Loading a file that is already loaded gives the same
// copy of the module, so a host that loads it in two places still runs one.

#include "tavro/com.h"

#include <string>

namespace tavro::com {

struct LoadedModule {
    std::string file;  // the absolute name it was loaded by
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
    DllRegisterServerFunction registerServer = nullptr;
    DllUnregisterServerFunction unregisterServer = nullptr;
};

// Loads a module file (a relative name from the current folder, never from the library path)
// and finds its entry points. S_OK and *module; CO_E_DLLNOTFOUND when the file cannot be loaded
// and CO_E_ERRORINDLL when it lacks one of the entry points, with *problem (when not null)
// naming the file and the loader's reason or the missing entry point.
HRESULT loadModule(const std::string& file, LoadedModule* module, std::string* problem) noexcept;

}  // namespace tavro::com
