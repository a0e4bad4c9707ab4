// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/type_description.h"
#include "tavro/com.h"

namespace tavro::module {

// A new, unsited Help control with one reference, answering riid: the dual interface _Help,
// the container protocol ITavroControl, the event connection point and the diagnostics.
com::HRESULT createHelpObject(const packaging::ClassDescription& c, com::REFIID riid, void** object) noexcept;

}  // namespace tavro::module
