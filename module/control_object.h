// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "module/event_connection_point.h"
#include "module/host_call.h"
#include "module/module_file.h"
#include "module/module_instance.h"
#include "module/module_object.h"
#include "src/packaging/dispatch.h"
#include "src/packaging/type_description.h"
#include "src/shared/logging.h"
#include "tavro/com_object.h"
#include "tavro/site.h"
#include "tavro/diagnostics.h"
#include "tavro/tavro.h"

#include <QCoreApplication>

#include <memory>

namespace tavro::module {

using namespace tavro::packaging;

// A control of either class: its dual interface over the described members, its event
// connection point and the container protocol, over the view the control lives in.
template <class Dual, class View>
class ControlObject : public ComObject<Implements<Dual, IID_IDispatch>,
                                       Implements<IConnectionPointContainer, IID_IConnectionPointContainer>,
                                       Implements<ITavroControl, IID_ITavroControl>>,
                      private ModuleObject {
public:
    explicit ControlObject(const ClassDescription& c) : class_(c) {}
    virtual ~ControlObject()
    {
        // The control terminates with its view, while the module state is still there. A host
        // that released its last reference from inside one of its callbacks gets the object's
        // identity back at once; the view, the module state and the site go when the controls'
        // code has left that callback.
        terminateOutsideHostCalls([view = std::shared_ptr<View>(std::move(view_)), instance = std::move(instance_),
                                   site = std::move(site_)]() mutable {
            view.reset();
            instance.reset();
            site.reset();
        });
    }

    // The dual interface under its own and its earlier identifiers.
    void* findInterface(REFIID riid) noexcept override
    {
        return findDefaultInterface(class_, riid) ? static_cast<Dual*>(this) : nullptr;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) noexcept override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override
    {
        return idsOfNames(class_.defaultInterface, riid, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                   UINT* argumentError) noexcept override
    {
        const auto self = hold();
        // Bad calls are answered before the state is looked at, the same with or without a site.
        const HRESULT status = invoke(class_.defaultInterface, member, riid, flags, parameters, result, argumentError,
                                      [this](const MemberDescription& m, CallArguments& a) {
                                          if (view_)
                                              call(m, a);
                                          else
                                              notSited_ = true;
                                      });
        if (notSited_) {
            notSited_ = false;
            return E_UNEXPECTED;
        }
        return status;
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) noexcept override
    {
        if (points)
            *points = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) noexcept override
    {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        if (!isEventInterface(class_, riid))
            return CONNECT_E_NOCONNECTION;
        if (!events_)
            events_ = std::make_unique<EventConnectionPoint>(*this, class_.eventInterface.iid);
        events_->AddRef();
        *point = events_.get();
        return S_OK;
    }

    // ITavroControl
    HRESULT SetSite(ITavroSite* site) noexcept override
    {
        if (!site)
            return E_POINTER;
        if (site_)
            return E_UNEXPECTED;
        if (!QCoreApplication::instance())
            return E_UNEXPECTED;
        const auto self = hold();
        try {
            site_ = ComPtr<ITavroSite>::share(site);
            instance_ = ModuleInstance::acquire(site, moduleFilePath());
            view_ = std::make_unique<View>(*instance_, SiteAccess(site));
            return S_OK;
        } catch (const std::exception& e) {
            qCWarning(lcHmi).noquote()
                << QStringLiteral("%1 cannot be sited: %2").arg(class_.progId, QString::fromLocal8Bit(e.what()));
        }
        view_.reset();
        instance_.reset();
        site_.reset();
        return E_FAIL;
    }
    HRESULT GetSite(ITavroSite** site) noexcept override
    {
        if (!site)
            return E_POINTER;
        *site = site_.get();
        if (!*site)
            return E_FAIL;
        site_->AddRef();
        return S_OK;
    }
    HRESULT SetExtent(FLOAT width, FLOAT height) noexcept override
    {
        if (!view_)
            return E_UNEXPECTED;
        const auto self = hold();
        view_->setExtent(width, height);
        return S_OK;
    }
    HRESULT GetExtent(FLOAT* width, FLOAT* height) noexcept override
    {
        if (!width || !height)
            return E_POINTER;
        if (!view_)
            return E_UNEXPECTED;
        *width = view_->width();
        *height = view_->height();
        return S_OK;
    }
    HRESULT Show() noexcept override
    {
        if (!view_)
            return E_UNEXPECTED;
        const auto self = hold();
        view_->show();
        return S_OK;
    }
    HRESULT GetWidget(void** widget) noexcept override
    {
        if (!widget)
            return E_POINTER;
        *widget = view_ ? view_->widget() : nullptr;
        return view_ ? S_OK : E_UNEXPECTED;
    }

protected:
    // A reference of the control's own for the length of a call that runs the controls' code,
    // which calls the host: a host that releases its last reference from a callback meanwhile
    // ends the control when the call returns, not beneath it.
    ComPtr<Dual> hold() noexcept { return ComPtr<Dual>::share(this); }

    // The dual interface's members go through Invoke, so that both ways of calling behave alike.
    HRESULT callByReference(DISPID id, WORD flags, VARIANT* reversed, UINT count, bool namedPut)
    {
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{reversed, namedPut ? &put : nullptr, count, namedPut ? 1u : 0u};
        return Invoke(id, IID_NULL, 0x409, flags, &parameters, nullptr, nullptr, nullptr);
    }
    static VARIANT reference(VARTYPE type, void* pointer)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BYREF | type;
        v.byref = pointer;
        return v;
    }

    virtual void call(const MemberDescription& member, CallArguments& arguments) = 0;

    const ClassDescription& class_;
    ComPtr<ITavroSite> site_;
    std::shared_ptr<ModuleInstance> instance_;
    std::unique_ptr<View> view_;

private:
    bool notSited_ = false;
    std::unique_ptr<EventConnectionPoint> events_;
};

}  // namespace tavro::module
