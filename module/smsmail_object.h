// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/type_description.h"
#include "tavro/com.h"

namespace tavro::module {

// A new, unsited SMSMail control with one reference, answering riid: the dual interface
// _SMSMail (also under its earlier identifiers), the container protocol and the event
// connection point.
com::HRESULT createSMSMailObject(const packaging::ClassDescription& c, com::REFIID riid, void** object) noexcept;

}  // namespace tavro::module
