// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/class_factory.h"

#include "module/module_object.h"
#include "tavro/com_object.h"

#include <new>

namespace tavro::module {

namespace {

// Creates a module's COM objects on request: each createClassFactory overload gives the factory
// one source, a class entry or a bare creator function, and CreateInstance forwards to it.
class ClassFactory final : public ComObject<Implements<IClassFactory, IID_IClassFactory>>, private ModuleObject {
public:
    explicit ClassFactory(const ModuleClass& c) : class_(&c) {}
    explicit ClassFactory(ObjectCreator create) : create_(create) {}
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // The result is already null here, so a refused aggregation leaves no stale pointer.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return class_ ? class_->create(class_->description, riid, object) : create_(riid, object);
    }
    HRESULT LockServer(BOOL lock) noexcept override
    {
        // BOOL is an integer, so 2 locks just as TRUE does.
        lockServer(lock != 0);
        return S_OK;
    }

private:
    // Held by address, so the entry must outlive the factory.
    const ModuleClass* class_ = nullptr;
    ObjectCreator create_ = nullptr;
};

}  // namespace

HRESULT createClassFactory(const ModuleClass& c, REFIID riid, void** object) noexcept
{
    // When memory runs out, answer gets null; a throwing new would end the process at noexcept.
    return answer(new (std::nothrow) ClassFactory(c), riid, object);
}

HRESULT createClassFactory(ObjectCreator create, REFIID riid, void** object) noexcept
{
    return answer(new (std::nothrow) ClassFactory(create), riid, object);
}

}  // namespace tavro::module
