// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/registration.h"

namespace tavro::module {

using namespace tavro::com;

// The module's entries in the class registry file that registration writes (TAVRO_REGISTRY,
// else the user's). Registering twice leaves one set of entries; removing takes exactly these
// entries away and keeps everything else. Each answers S_OK, or REGDB_E_DAMAGED for a file
// that is not a registry and SELFREG_E_CLASS for one that cannot be written, with the file
// left as it was and the reason logged.
HRESULT addToClassRegistry(const std::vector<packaging::RegistrationEntry>& entries) noexcept;
HRESULT removeFromClassRegistry(const std::vector<packaging::RegistrationEntry>& entries) noexcept;

}  // namespace tavro::module
