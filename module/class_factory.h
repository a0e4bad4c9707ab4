#pragma once

#include "module/module_classes.h"

namespace tavro::module {

// The class factory of a class the module serves, with one reference, answering riid.
HRESULT createClassFactory(const ModuleClass& c, REFIID riid, void** object) noexcept;

}  // namespace tavro::module
