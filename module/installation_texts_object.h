// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com.h"

namespace tavro::module {

using namespace tavro::com;

// The class factory of the installation's project texts (CLSID_TavroInstallationTexts,
// tavro/installation_texts.h), which the module serves beside its controls without registering
// it, with one reference, answering riid.
HRESULT createInstallationTextsFactory(REFIID riid, void** object) noexcept;

}  // namespace tavro::module
