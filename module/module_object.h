// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com.h"

namespace tavro::module {

using namespace tavro::com;

// Live objects of the module (controls, class factories, connection points) and server locks,
// for DllCanUnloadNow.
void lockServer(bool lock) noexcept;
bool moduleInUse() noexcept;

// One of the module's COM objects (its reference count is ComObject's): a live object of the
// module from its construction to its destruction, which keeps the module loaded.
class ModuleObject {
protected:
    ModuleObject() noexcept;
    ~ModuleObject();
};

// Hands out a new object as the interface asked for, with one reference: E_OUTOFMEMORY when the
// object could not be made, and no object (the interface's failure) when it lacks that
// interface.
template <class T>
HRESULT answer(T* made, REFIID riid, void** object) noexcept
{
    if (!object) {
        if (made)
            made->Release();
        return E_POINTER;
    }
    *object = nullptr;
    if (!made)
        return E_OUTOFMEMORY;
    const HRESULT status = made->QueryInterface(riid, object);
    made->Release();
    return status;
}

}  // namespace tavro::module
