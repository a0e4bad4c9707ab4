/*
 * Makes objects of one described class on request and answers for the factory's own two
 * interfaces. createClassFactory builds the factory for a ModuleClass; CreateInstance then passes
 * the wanted interface and that record's description to the record's own create function, so the
 * factory knows nothing of the control it makes. The record is held by reference and must outlive
 * the factory.
 */
#include "src/module/class_factory.h"

#include "src/module/module_object.h"

#include <new>

namespace tavro::module {

namespace {

class ClassFactory final : public IClassFactory, private ModuleObject {
public:
    explicit ClassFactory(const ModuleClass& c) : class_(c) {}
    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return addReference(); }
    ULONG Release() noexcept override { return releaseReference(); }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return class_.create(class_.description, riid, object);
    }
    HRESULT LockServer(BOOL lock) noexcept override
    {
        lockServer(lock != 0);
        return S_OK;
    }

private:
    const ModuleClass& class_;
};

}  // namespace

HRESULT createClassFactory(const ModuleClass& c, REFIID riid, void** object) noexcept
{
    // A failed allocation reaches answer as null, since an exception could not leave this noexcept
    // function.
    return answer(new (std::nothrow) ClassFactory(c), riid, object);
}

}  // namespace tavro::module
