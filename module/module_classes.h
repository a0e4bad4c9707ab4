// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/type_description.h"
#include "tavro/com.h"

namespace tavro::module {

using namespace tavro::com;

// Makes a new, unsited control of the class with one reference, answering riid; E_NOINTERFACE
// (and no object) for an interface the control does not have.
using ControlCreator = HRESULT (*)(const packaging::ClassDescription&, REFIID riid, void** object) noexcept;

// A class the module serves: its description and what makes its controls.
struct ModuleClass {
    const packaging::ClassDescription& description;
    ControlCreator create;
};

// The class of a class identifier, or null.
const ModuleClass* findModuleClass(const GUID& clsid);

}  // namespace tavro::module
