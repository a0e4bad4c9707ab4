// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "module/module_classes.h"

namespace tavro::module {

// Makes a new object of one class with one reference, answering riid.
using ObjectCreator = HRESULT (*)(REFIID riid, void** object) noexcept;

// The class factory of a class the module serves, with one reference, answering riid.
HRESULT createClassFactory(const ModuleClass& c, REFIID riid, void** object) noexcept;
// The class factory of a class the module serves beside its controls, whose objects create makes.
HRESULT createClassFactory(ObjectCreator create, REFIID riid, void** object) noexcept;

}  // namespace tavro::module
