// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/panel_site.h"

#include "src/shared/exception_info.h"
#include "tavro/com_object.h"

#include <new>

namespace tavro::panel {

namespace {

using namespace tavro::com;

// Hands out a new object that make() creates; a platform that cannot make the service behind
// it answers the failure as an HRESULT.
template <class Interface, class Make>
HRESULT handOut(Interface** out, Make&& make) noexcept
{
    // A null out is answered before anything is made, and *out is cleared first, so a caller finds
    // null after a failure and not an old pointer.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The function is noexcept, so an exception that left it would end the process; make() may
    // throw only types derived from std::exception.
    try {
        *out = make();
        return S_OK;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand first, or running out
        // of memory would come back as E_FAIL.
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// Carries a VariableService across the COM boundary: names arrive as BSTR and values as VARIANT,
// and both are converted inside guarded together with the call. The service belongs to this object
// and goes with it.
class VariableServiceObject : public ComObject<Implements<ITavroVariableService, IID_ITavroVariableService>> {
public:
    explicit VariableServiceObject(std::unique_ptr<VariableService> service) : service_(std::move(service)) {}
    HRESULT Read(BSTR name, VARIANT* value, EXCEPINFO* failure) noexcept override
    {
        if (!value)
            return E_POINTER;
        // VariantInit overwrites without freeing, so the caller must pass a VARIANT that owns
        // nothing; a service read that throws leaves it VT_EMPTY.
        VariantInit(value);
        return guarded(failure, [&] { toVariant(service_->read(fromBstr(name)), *value); });
    }
    HRESULT Write(BSTR name, VARIANT* value, EXCEPINFO* failure) noexcept override
    {
        if (!value)
            return E_POINTER;
        return guarded(failure, [&] { service_->write(fromBstr(name), toValue(dereferenced(*value))); });
    }

private:
    std::unique_ptr<VariableService> service_;
};

class ApplicationServiceObject : public ComObject<Implements<ITavroApplicationService, IID_ITavroApplicationService>> {
public:
    explicit ApplicationServiceObject(std::unique_ptr<ApplicationService> service) : service_(std::move(service)) {}
    HRESULT Path(BSTR relativeName, BSTR* fullPath, EXCEPINFO* failure) noexcept override
    {
        if (!fullPath)
            return E_POINTER;
        *fullPath = nullptr;
        // The path stays null when the service throws; on success the caller owns the BSTR and
        // frees it with SysFreeString.
        return guarded(failure, [&] { *fullPath = toBstr(service_->path(fromBstr(relativeName))); });
    }
    HRESULT KeyOperation(LONG code, EXCEPINFO* failure) noexcept override
    {
        return guarded(failure, [&] { service_->keyOperation(code); });
    }

private:
    std::unique_ptr<ApplicationService> service_;
};

// The HMI's error sink, whose two operations the controls call by name.
class ErrorSinkObject : public ComObject<Implements<IDispatch, IID_IDispatch>> {
public:
    explicit ErrorSinkObject(std::unique_ptr<ErrorSink> sink) : sink_(std::move(sink)) {}

    HRESULT GetTypeInfoCount(UINT* count) noexcept override
    {
        // No type information is offered, so callers bind late: they ask GetIDsOfNames for an id
        // and pass it to Invoke.
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override
    {
        if (!names || !ids || count == 0)
            return E_POINTER;
        // Entries start as unknown, so after a failure the caller can tell which names were not
        // resolved.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        const QString name = names[0] ? QString::fromUtf16(names[0]) : QString();
        if (name.compare(QLatin1String("ErrMessage"), Qt::CaseInsensitive) == 0)
            ids[0] = errMessage;
        else if (name.compare(QLatin1String("CloseMe"), Qt::CaseInsensitive) == 0)
            ids[0] = closeMe;
        else
            return DISP_E_UNKNOWNNAME;
        // Names after the first would be argument names, and none is known here: ErrMessage with
        // one argument name sets ids to {1, DISPID_UNKNOWN} and reports DISP_E_UNKNOWNNAME.
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) noexcept override
    {
        if (result)
            VariantInit(result);
        // A bit test, because callers may combine DISPATCH_METHOD with DISPATCH_PROPERTYGET for a
        // call whose result they use.
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (!parameters || (parameters->cArgs > 0 && !parameters->rgvarg))
            return E_POINTER;
        if (parameters->cNamedArgs > 0)
            return DISP_E_NONAMEDARGS;
        switch (member) {
        case closeMe:
            if (parameters->cArgs != 0)
                return DISP_E_BADPARAMCOUNT;
            return guarded(exception, [&] { sink_->CloseMe(); });
        case errMessage: return invokeErrMessage(*parameters, exception, argumentError);
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    static constexpr DISPID errMessage = 1;
    static constexpr DISPID closeMe = 2;

    // ErrMessage(number, description, source, procedure, first call): the arguments come last
    // first. The number and the texts may be given by reference; what the sink changes in them
    // goes back there.
    HRESULT invokeErrMessage(DISPPARAMS& parameters, EXCEPINFO* exception, UINT* argumentError) noexcept
    {
        if (parameters.cArgs != 5)
            return DISP_E_BADPARAMCOUNT;
        VARIANT* args = parameters.rgvarg;
        double number = 0;
        QString texts[3];
        bool first = false;
        // COM reports a bad argument by its position in rgvarg, so the index is the reversed one:
        // a bad description gives 3, not 1.
        const auto mismatch = [&](UINT index) {
            if (argumentError)
                *argumentError = index;
            return DISP_E_TYPEMISMATCH;
        };
        {
            OwnedVariant v;
            if (FAILED(changeType(v.get(), args[4], VT_R8)))
                return mismatch(4);
            number = v.get().dblVal;
        }
        // With k = 0, 1, 2 this reads args[3], args[2] and args[1]: description, source,
        // procedure.
        for (int k = 0; k < 3; ++k) {
            OwnedVariant v;
            if (FAILED(changeType(v.get(), args[3 - k], VT_BSTR)))
                return mismatch(static_cast<UINT>(3 - k));
            texts[k] = fromBstr(v.get().bstrVal);
        }
        {
            OwnedVariant v;
            if (FAILED(changeType(v.get(), args[0], VT_BOOL)))
                return mismatch(0);
            // VARIANT_TRUE is -1, so the test is against zero and not against 1.
            first = v.get().boolVal != 0;
        }
        // Copies from before the call, to tell below which texts the sink changed.
        const QString given[3] = {texts[0], texts[1], texts[2]};
        const HRESULT status =
            guarded(exception, [&] { sink_->ErrMessage(number, texts[0], texts[1], texts[2], first); });
        // On failure nothing is written back, so the caller's variables keep their values.
        if (FAILED(status))
            return status;
        // Only a by-reference double gets the number back; an argument of another type was
        // converted and is left as it was.
        if (args[4].vt == (VT_BYREF | VT_R8) && args[4].pdblVal)
            *args[4].pdblVal = number;
        for (int k = 0; k < 3; ++k) {
            VARIANT& a = args[3 - k];
            // Texts passed by value or left unchanged are skipped, so an unchanged BSTR keeps its
            // pointer.
            if (a.vt != (VT_BYREF | VT_BSTR) || !a.pbstrVal || texts[k] == given[k])
                continue;
            // An in-out text: the callee frees the old one and hands out a new one.
            SysFreeString(*a.pbstrVal);
            *a.pbstrVal = toBstr(texts[k]);
        }
        return S_OK;
    }

    std::unique_ptr<ErrorSink> sink_;
};

// Answers a control's requests from the platform, the settings and the texts it was given. Each
// request for a service or an error sink makes a new object; nothing is cached here.
class PanelSite : public ComObject<Implements<ITavroSite, IID_ITavroSite>> {
public:
    PanelSite(hmi::PanelPlatform& platform, SiteSettings settings, ComPtr<ITavroInstallationTexts> texts,
              QWidget* parent)
        : platform_(platform), settings_(std::move(settings)), texts_(std::move(texts)), parent_(parent)
    {
    }

    HRESULT GetVariableService(ITavroVariableService** service) noexcept override
    {
        return handOut(service, [this] { return new VariableServiceObject(platform_.createVariables()); });
    }
    HRESULT GetApplicationService(ITavroApplicationService** service) noexcept override
    {
        return handOut(service, [this] { return new ApplicationServiceObject(platform_.createApplication()); });
    }
    HRESULT CreateErrorSink(IDispatch** sink) noexcept override
    {
        return handOut(sink, [this] { return new ErrorSinkObject(platform_.createErrorSink()); });
    }
    // The installation's project texts, read by the module's own reader as any host's are.
    HRESULT CreateProjectTexts(ITavroProjectTexts** texts) noexcept override
    {
        if (!texts)
            return E_POINTER;
        *texts = nullptr;
        // Null texts_ is a permitted state, answered with E_NOTIMPL and a null result.
        return texts_ ? texts_->CreateProjectTexts(texts) : E_NOTIMPL;
    }
    HRESULT GetLanguage(ITavroLanguage** language) noexcept override
    {
        if (!language)
            return E_POINTER;
        *language = nullptr;
        return texts_ ? texts_->GetLanguage(language) : E_NOTIMPL;
    }
    HRESULT GetParentWidget(void** widget) noexcept override
    {
        // The pointer travels as void* and is exactly a QWidget*, so the receiver must cast it
        // back to that type. A null parent is a valid answer and still gives S_OK.
        if (!widget)
            return E_POINTER;
        *widget = parent_;
        return S_OK;
    }
    HRESULT GetAmbientProperty(LPCOLESTR name, VARIANT* value) noexcept override
    {
        if (!name || !value)
            return E_POINTER;
        VariantInit(value);
        const QString n = QString::fromUtf16(name);
        // An empty setting is answered like an unknown name, so a control cannot tell the two
        // apart. Otherwise the caller receives a new BSTR and has to clear the VARIANT.
        const auto text = [value](const QString& t) {
            if (t.isEmpty())
                return DISP_E_MEMBERNOTFOUND;
            value->vt = VT_BSTR;
            value->bstrVal = toBstr(t);
            return value->bstrVal ? S_OK : E_OUTOFMEMORY;
        };
        if (n.compare(QLatin1String("FontSubstitute"), Qt::CaseInsensitive) == 0)
            return text(settings_.fontSubstitute);
        if (n.compare(QLatin1String("Keys"), Qt::CaseInsensitive) == 0)
            return text(settings_.keys);
        // Unlike the texts, this has an answer in both states: false comes back as VT_BOOL with
        // VARIANT_FALSE, not as a missing member.
        if (n.compare(QLatin1String("MessageBoxes"), Qt::CaseInsensitive) == 0) {
            value->vt = VT_BOOL;
            value->boolVal = settings_.messageBoxes ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    hmi::PanelPlatform& platform_;
    SiteSettings settings_;
    ComPtr<ITavroInstallationTexts> texts_;
    QWidget* parent_;
};

}  // namespace

ComPtr<ITavroSite> makePanelSite(hmi::PanelPlatform& platform, SiteSettings settings,
                                 ComPtr<ITavroInstallationTexts> texts, QWidget* parent)
{
    // adopt takes over the reference the new object starts with; adding another would keep the
    // site alive for good.
    return ComPtr<ITavroSite>::adopt(new PanelSite(platform, std::move(settings), std::move(texts), parent));
}

}  // namespace tavro::panel
