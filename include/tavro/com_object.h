// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The reference counting and QueryInterface of a COM object, for the objects a host or the
// module implements: derive from ComObject with the interfaces the object answers and write
// only their members.
//
//   class Site : public ComObject<Implements<ITavroSite, IID_ITavroSite>> { ... };
//   auto* site = new Site(...);   // one reference, the creator's
//   site->Release();              // the last reference deletes it
//
// The count is atomic, so references may be added and released on any thread. An object whose
// derived class answers a further interface (one of its own, not public) overrides
// findInterface, and forwards that interface's IUnknown members to these.

#include "tavro/com.h"

#include <atomic>

namespace tavro::com {

// One interface a ComObject answers, with the id QueryInterface knows it by.
template <class Interface, const IID& iid>
struct Implements {
    using type = Interface;
    static constexpr const IID& id = iid;
};

template <class... Implemented>
class ComObject : public Implemented::type... {
    static_assert(sizeof...(Implemented) > 0, "a COM object answers at least one interface");

public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // IID_IUnknown gives the first listed interface, so every QueryInterface for it gives the
    // same pointer: COM's identity of the object.
    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = riid == IID_IUnknown ? identity() : listed(riid);
        if (!*object)
            *object = findInterface(riid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() noexcept override
    {
        const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // The creator holds the first reference.
    ComObject() = default;
    virtual ~ComObject() = default;

    // The object's pointer for an interface id beyond the listed ones, or null when it does not
    // answer it. QueryInterface adds the reference.
    virtual void* findInterface(REFIID) noexcept { return nullptr; }

private:
    template <class First, class...>
    struct FirstOf {
        using type = typename First::type;
    };

    void* identity() noexcept { return static_cast<typename FirstOf<Implemented...>::type*>(this); }
    void* listed(REFIID riid) noexcept
    {
        void* found = nullptr;
        (void)((riid == Implemented::id && (found = static_cast<typename Implemented::type*>(this))) || ...);
        return found;
    }

    std::atomic<ULONG> refs_{1};
};

}  // namespace tavro::com
