// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "apps/panel/host_options.h"

namespace tavro::panel {

// --register and --unregister: loads the module file and calls its DllRegisterServer or
// DllUnregisterServer. --module-info: prints the resources of a module file, read from the
// file without loading it. Returns the exit code.
int runModuleAction(const HostOptions& options);

// The module file --register and --unregister take without --module: the one installed beside
// this program, else the one built with it.
QString defaultModuleFile();

}  // namespace tavro::panel
