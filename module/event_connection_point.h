// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com.h"
#include "tavro/com_ptr.h"

#include <utility>
#include <vector>

namespace tavro::module {

using namespace tavro::com;

// The event interface's connection point: it accepts sinks and never calls them, since neither
// control raises events. It is part of its control and counts its references there.
class EventConnectionPoint final : public IConnectionPoint {
public:
    EventConnectionPoint(IConnectionPointContainer& owner, const IID& iid) : owner_(owner), iid_(iid) {}
    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IConnectionPoint)
            return E_NOINTERFACE;
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return owner_.AddRef(); }
    ULONG Release() noexcept override { return owner_.Release(); }
    HRESULT GetConnectionInterface(IID* iid) noexcept override
    {
        if (!iid)
            return E_POINTER;
        *iid = iid_;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) noexcept override
    {
        if (!container)
            return E_POINTER;
        owner_.AddRef();
        *container = &owner_;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) noexcept override
    {
        if (!sink || !cookie)
            return E_POINTER;
        *cookie = 0;
        // The sink's QueryInterface and Release are the host's code, which may release the
        // control meanwhile.
        const auto self = ComPtr<IConnectionPointContainer>::share(&owner_);
        // A sink must offer the event interface or at least IDispatch, as for any caller.
        ComPtr<IUnknown> events;
        if (FAILED(sink->QueryInterface(iid_, events.putVoid())) &&
            FAILED(sink->QueryInterface(IID_IDispatch, events.putVoid())))
            return CONNECT_E_CANNOTCONNECT;
        sinks_.push_back({++lastCookie_, std::move(events)});
        *cookie = lastCookie_;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) noexcept override
    {
        const auto self = ComPtr<IConnectionPointContainer>::share(&owner_);
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
            if (it->first == cookie) {
                sinks_.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT EnumConnections(IEnumConnections** connections) noexcept override
    {
        if (connections)
            *connections = nullptr;
        return E_NOTIMPL;
    }

private:
    IConnectionPointContainer& owner_;
    IID iid_;
    DWORD lastCookie_ = 0;
    std::vector<std::pair<DWORD, ComPtr<IUnknown>>> sinks_;
};

}  // namespace tavro::module
