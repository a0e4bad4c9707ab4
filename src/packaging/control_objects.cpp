/*
 * Implements the COM objects through which a host creates and drives the Help and SMSMail
 * controls. A factory makes an object without a view; SetSite then acquires the module instance
 * and builds the view, and members that need the control answer E_UNEXPECTED until that has
 * worked. The dual interface's methods pack their arguments and go through Invoke, which checks
 * the call and hands it to the class's own call(). Help obtains its embedded SMSMail control
 * through the same factory and sites it with a ChildSite, which replaces the parent widget and
 * forwards the remaining site calls to the outer site.
 */
#include "src/packaging/control_objects.h"

#include "src/packaging/dispatch.h"
#include "src/packaging/embedded_notification.h"
#include "src/shared/variant.h"
#include "src/shared/failure.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

namespace tavro::packaging {

namespace {

// The module's own view of one of its controls, behind IID_TavroControlObject.
class ControlObjectBase : public IUnknown {
public:
    // Borrowed and not counted: null until SetSite has built the view, and usable only while the
    // caller keeps the object alive.
    virtual ControlView* view() = 0;

protected:
    // Protected and not virtual, so nobody can delete an object through this interface; its life
    // ends through Release.
    ~ControlObjectBase() = default;
};

// Gives the child the Help control's view without going through any host.
class ChildSiteData : public IUnknown {
public:
    virtual ControlView& parentView() = 0;

protected:
    ~ChildSiteData() = default;
};

// The outer site is held by a counted reference, but the widget and the parent view are only
// borrowed, so both must outlive the use of this site.
class ChildSite final : public ITavroSite, public ChildSiteData, private ModuleObject {
public:
    ChildSite(ITavroSite* parentSite, void* widget, ControlView& parent)
        : parentSite_(ComPtr<ITavroSite>::share(parentSite)), widget_(widget), parent_(parent)
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Both bases derive from IUnknown, so the casts choose which base pointer goes into the
        // untyped result. IUnknown is answered with the ITavroSite base each time, which keeps the
        // object's COM identity stable.
        if (riid == IID_IUnknown || riid == IID_ITavroSite)
            *object = static_cast<ITavroSite*>(this);
        else if (riid == IID_TavroChildSite)
            *object = static_cast<ChildSiteData*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return addReference(); }
    ULONG Release() noexcept override { return releaseReference(); }
    HRESULT GetVariableService(ITavroVariableService** s) noexcept override
    {
        return parentSite_->GetVariableService(s);
    }
    HRESULT GetApplicationService(ITavroApplicationService** s) noexcept override
    {
        return parentSite_->GetApplicationService(s);
    }
    HRESULT CreateErrorSink(IDispatch** s) noexcept override { return parentSite_->CreateErrorSink(s); }
    HRESULT CreateProjectTexts(ITavroProjectTexts** t) noexcept override { return parentSite_->CreateProjectTexts(t); }
    HRESULT GetLanguage(ITavroLanguage** l) noexcept override { return parentSite_->GetLanguage(l); }
    // The one ITavroSite call that is not forwarded: the child is given the container's widget
    // instead of the one the outer host names.
    HRESULT GetParentWidget(void** widget) noexcept override
    {
        if (!widget)
            return E_POINTER;
        *widget = widget_;
        return S_OK;
    }
    HRESULT GetAmbientProperty(LPCOLESTR name, VARIANT* value) noexcept override
    {
        return parentSite_->GetAmbientProperty(name, value);
    }
    ControlView& parentView() override { return parent_; }

private:
    ComPtr<ITavroSite> parentSite_;
    void* widget_;
    ControlView& parent_;
};

// The event interface's connection point: it accepts sinks and never calls them, since neither
// control raises events. It is part of its control and counts its references there.
class EventConnectionPoint final : public IConnectionPoint {
public:
    // The owner is kept as a plain reference. The control owns this object, so a counted reference
    // back would keep the control alive for good.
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
    // A client that holds only the connection point keeps the whole control alive, and with it
    // this object, which has no count of its own.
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
        // A sink must offer the event interface or at least IDispatch, as for any caller.
        ComPtr<IUnknown> events;
        // The second query runs only if the first fails, so a sink offering the event interface is
        // stored through that one and others through IDispatch.
        if (FAILED(sink->QueryInterface(iid_, events.putVoid())) &&
            FAILED(sink->QueryInterface(IID_IDispatch, events.putVoid())))
            return CONNECT_E_CANNOTCONNECT;
        // The counter is raised before use, so the first cookie is 1 and 0 can stand for no
        // connection. Cookies are not reused after Unadvise: with 1 and 2 given out and 1 removed,
        // the next sink gets 3.
        sinks_.push_back({++lastCookie_, std::move(events)});
        *cookie = lastCookie_;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) noexcept override
    {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
            if (it->first == cookie) {
                // Erasing drops the reference to the sink. It also invalidates the iterator, which
                // is why the loop is left at once.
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

// A control of either class: its dual interface over the described members, its event
// connection point, the container protocol and, for Help, the diagnostics.
template <class Dual>
class ControlObject : public Dual,
                      public IConnectionPointContainer,
                      public ITavroControl,
                      public ControlObjectBase,
                      private ModuleObject {
public:
    // Only a reference to the description is kept, so it must outlive every object made from it.
    explicit ControlObject(const ClassDescription& c) : class_(c) {}
    virtual ~ControlObject()
    {
        // The control terminates with its view, while the module state is still there.
        view_.reset();
        // Released in the reverse of the order in which SetSite filled them; the view was built
        // from the instance, and the instance was acquired with the site.
        instance_.reset();
        site_.reset();
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Each interface has its own base pointer, so the cast must match the interface asked for.
        // IUnknown, IDispatch and the described default interfaces all share the Dual base, giving
        // one identity for the object.
        if (riid == IID_IUnknown || riid == IID_IDispatch || findDefaultInterface(class_, riid))
            *object = static_cast<Dual*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *object = static_cast<IConnectionPointContainer*>(this);
        else if (riid == IID_ITavroControl)
            *object = static_cast<ITavroControl*>(this);
        else if (riid == IID_TavroControlObject)
            *object = static_cast<ControlObjectBase*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return addReference(); }
    ULONG Release() noexcept override { return releaseReference(); }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) noexcept override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        // Zero says that no type information is offered, which makes every index passed to
        // GetTypeInfo out of range. Callers find members by name through GetIDsOfNames instead.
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
        // Bad calls are answered before the state is looked at, the same with or without a site.
        const HRESULT status = invoke(class_.defaultInterface, member, riid, flags, parameters, result, argumentError,
                                      [this](const MemberDescription& m, CallArguments& a) {
                                          // The callback returns nothing, so a missing view is
                                          // noted in a flag that is turned into E_UNEXPECTED after
                                          // invoke() has returned.
                                          if (view_)
                                              call(m, a);
                                          else
                                              notSited_ = true;
                                      });
        if (notSited_) {
            // Cleared at once; otherwise one call before siting would make later calls report
            // E_UNEXPECTED even though their member had run.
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
        // Made on the first request and kept as long as the control, so later requests get the
        // same object and the sinks registered on it remain.
        if (!events_)
            events_ = std::make_unique<EventConnectionPoint>(*this, class_.eventInterface.iid);
        // This counts on the control itself, since the connection point forwards its references
        // there.
        events_->AddRef();
        *point = events_.get();
        return S_OK;
    }

    // ITavroControl
    HRESULT SetSite(ITavroSite* site) noexcept override
    {
        if (!site)
            return E_POINTER;
        // A control is sited once: a second site is refused, and a null site does not detach the
        // first.
        if (site_)
            return E_UNEXPECTED;
        // The Qt objects behind the view need an application object, and none is created here; it
        // must exist before the control is sited.
        if (!QCoreApplication::instance())
            return E_UNEXPECTED;
        try {
            // The site and the instance are stored before makeView() runs, because both versions
            // of makeView() read them.
            site_ = ComPtr<ITavroSite>::share(site);
            instance_ = ModuleInstance::acquire(site);
            view_ = makeView();
            return S_OK;
        } catch (const std::exception& e) {
            // The method is noexcept, so an exception leaving it would end the process. The cause
            // goes to stderr and the host sees only E_FAIL.
            std::fprintf(stderr, "Tavro: %s cannot be sited: %s\n", qPrintable(class_.progId), e.what());
        }
        // Undoes whatever part was reached. With site_ empty again the host may retry; left set,
        // it would make the next SetSite answer E_UNEXPECTED.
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
        view_->setExtent(width, height);
        return S_OK;
    }
    HRESULT GetExtent(FLOAT* width, FLOAT* height) noexcept override
    {
        if (!width || !height)
            return E_POINTER;
        // Checked before anything is written, so the caller's variables keep their values when
        // there is no view.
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

    ControlView* view() override { return view_.get(); }

protected:
    // The dual interface's members go through Invoke, so that both ways of calling behave alike.
    HRESULT callByReference(DISPID id, WORD flags, VARIANT* reversed, UINT count, bool namedPut)
    {
        // A property put must name its new value with DISPID_PROPERTYPUT. The single named
        // argument belongs to element 0 of the reversed array, so the new value has to come first
        // there. Methods pass no named arguments.
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{reversed, namedPut ? &put : nullptr, count, namedPut ? 1u : 0u};
        return Invoke(id, IID_NULL, 0x409, flags, &parameters, nullptr, nullptr, nullptr);
    }
    // The variant points at the caller's own variable and owns nothing, so it needs no clearing. A
    // member that writes to the argument changes that variable directly, which is how
    // FußzeileFreigabe returns its result.
    static VARIANT reference(VARTYPE type, void* pointer)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BYREF | type;
        v.byref = pointer;
        return v;
    }

    // Runs inside SetSite with site_ and instance_ set. Failure is reported by throwing, which
    // SetSite turns into E_FAIL.
    virtual std::unique_ptr<ControlView> makeView() = 0;
    // Called only when view_ is set and invoke() has accepted the call. Arguments are indexed in
    // declared order, whatever their order in DISPPARAMS.
    virtual void call(const MemberDescription& member, CallArguments& arguments) = 0;

    const ClassDescription& class_;
    ComPtr<ITavroSite> site_;
    // Shared ownership keeps the module state alive at least as long as this control's view.
    std::shared_ptr<ModuleInstance> instance_;
    std::unique_ptr<ControlView> view_;

private:
    bool notSited_ = false;
    std::unique_ptr<EventConnectionPoint> events_;
};

class SMSMailObject final : public ControlObject<ITavroSMSMail> {
public:
    using ControlObject::ControlObject;

    HRESULT put_Start(SHORT* Maschine, BSTR* MaschinenBezeichnung, SHORT* Fehlernummer,
                      VARIANT_BOOL value) noexcept override
    {
        if (!Maschine || !MaschinenBezeichnung || !Fehlernummer)
            return E_POINTER;
        // DISPPARAMS holds arguments last to first: value sits in a[0] and Maschine in a[3], yet
        // call() reads Maschine as argument 0 and value as argument 3.
        VARIANT a[4] = {
            {}, reference(VT_I2, Fehlernummer), reference(VT_BSTR, MaschinenBezeichnung), reference(VT_I2, Maschine)};
        VariantInit(&a[0]);
        // The new value arrives by value, so this element holds it directly instead of pointing at
        // a caller's variable.
        a[0].vt = VT_BOOL;
        a[0].boolVal = value;
        return callByReference(DISPID_SMSMail_Start, DISPATCH_PROPERTYPUT, a, 4, true);
    }
    HRESULT Rahmen(VARIANT* x1, VARIANT* y1, VARIANT* x2, SHORT* y2) noexcept override
    {
        if (!x1 || !y1 || !x2 || !y2)
            return E_POINTER;
        // Reversed again: y2 in a[0] becomes argument 3 and x1 in a[3] becomes argument 0. The
        // coordinates passed as VARIANT are referenced as such, and call() reads them as single
        // values.
        VARIANT a[4] = {reference(VT_I2, y2), reference(VT_VARIANT, x2), reference(VT_VARIANT, y1),
                        reference(VT_VARIANT, x1)};
        return callByReference(DISPID_SMSMail_Rahmen, DISPATCH_METHOD, a, 4, false);
    }
    HRESULT put_BackColor(LONG* value) noexcept override
    {
        if (!value)
            return E_POINTER;
        VARIANT a[1] = {reference(VT_I4, value)};
        return callByReference(DISPID_SMSMail_BackColor, DISPATCH_PROPERTYPUT, a, 1, true);
    }

private:
    std::unique_ptr<ControlView> makeView() override
    {
        // Stays null when the site is not a ChildSite, as with a control that a host places on its
        // own.
        ControlView* parent = nullptr;
        ComPtr<ChildSiteData> childSite;
        // The child site is released on return, but the view it refers to is not owned by it, so
        // the parent pointer does not depend on that reference.
        if (SUCCEEDED(site_->QueryInterface(IID_TavroChildSite, childSite.putVoid())) && childSite)
            parent = &childSite->parentView();
        return instance_->platform().createSMSMail(instance_->module(), SiteAccess(site_.get()), parent);
    }
    void call(const MemberDescription& m, CallArguments& a) override
    {
        SMSMail& s = *view_->smsmail();
        switch (m.id) {
        case DISPID_SMSMail_Start: s.Start(a.int16(0), a.text(1), a.int16(2), toAutomation(a.boolean(3))); break;
        case DISPID_SMSMail_Rahmen: s.Rahmen(a.single(0), a.single(1), a.single(2), a.int16(3)); break;
        case DISPID_SMSMail_BackColor: s.BackColor(static_cast<Colour>(a.int32(0))); break;
        default: break;
        }
    }
};

// The diagnostics interface brings in one more IUnknown base, so QueryInterface, AddRef and
// Release are overridden again here to give all bases one identity and one count.
class HelpObject final : public ControlObject<ITavroHelp>, public ITavroDiagnostics {
public:
    using ControlObject::ControlObject;

    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        // A null result pointer also takes this path, so that the base class answers it with
        // E_POINTER.
        if (!object || riid != IID_ITavroDiagnostics)
            return ControlObject::QueryInterface(riid, object);
        *object = static_cast<ITavroDiagnostics*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() noexcept override { return ControlObject::AddRef(); }
    ULONG Release() noexcept override { return ControlObject::Release(); }

    // ITavroDiagnostics
    HRESULT Describe(BSTR* json) noexcept override
    {
        if (!json)
            return E_POINTER;
        *json = nullptr;
        // The step answers true, so a described control gives S_OK. If there is no view or the
        // description throws, the result stays null; otherwise the caller receives the string and
        // frees it.
        return diagnose([&](ControlDiagnostics& d) {
            *json = toBstr(QString::fromUtf8(QJsonDocument(d.describe()).toJson(QJsonDocument::Compact)));
            return true;
        });
    }
    HRESULT PressFooterKey(LONG key) noexcept override
    {
        return diagnose([&](ControlDiagnostics& d) { return d.pressFooterKey(key); });
    }
    HRESULT PressNotificationKey(LONG key) noexcept override
    {
        return diagnose([&](ControlDiagnostics& d) { return d.pressNotificationKey(key); });
    }
    HRESULT Tick(BSTR timerName) noexcept override
    {
        return diagnose([&](ControlDiagnostics& d) { return d.tick(fromBstr(timerName)); });
    }
    HRESULT WaitForVideo(LONG ms) noexcept override
    {
        return diagnose([&](ControlDiagnostics& d) { return d.waitForVideo(ms); });
    }
    HRESULT WaitForPage(LONG ms) noexcept override
    {
        return diagnose([&](ControlDiagnostics& d) { return d.waitForPage(ms); });
    }

    HRESULT FußzeileFreigabe(VARIANT_BOOL* Freigabe) noexcept override
    {
        if (!Freigabe)
            return E_POINTER;
        VARIANT a[1] = {reference(VT_BOOL, Freigabe)};
        return callByReference(DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD, a, 1, false);
    }
    HRESULT Rahmen(VARIANT* x1, VARIANT* y1, VARIANT* x2, SHORT* y2, LONG* Farbe1, LONG* Farbe2) noexcept override
    {
        if (!x1 || !y1 || !x2 || !y2 || !Farbe1 || !Farbe2)
            return E_POINTER;
        // The six arguments are reversed too: Farbe2 in a[0] is read as argument 5, and x1 in a[5]
        // as argument 0.
        VARIANT a[6] = {reference(VT_I4, Farbe2),  reference(VT_I4, Farbe1),  reference(VT_I2, y2),
                        reference(VT_VARIANT, x2), reference(VT_VARIANT, y1), reference(VT_VARIANT, x1)};
        return callByReference(DISPID_Help_Rahmen, DISPATCH_METHOD, a, 6, false);
    }
    HRESULT Untenanzeigen(BSTR* Objektname, BSTR* AccessName) noexcept override
    {
        if (!Objektname || !AccessName)
            return E_POINTER;
        VARIANT a[2] = {reference(VT_BSTR, AccessName), reference(VT_BSTR, Objektname)};
        return callByReference(DISPID_Help_Untenanzeigen, DISPATCH_METHOD, a, 2, false);
    }

private:
    std::unique_ptr<ControlView> makeView() override
    {
        ITavroSite* site = site_.get();
        // The lambda captures the site without counting it. That holds because site_ keeps the
        // reference and the view is destroyed before site_ is released.
        const ChildControlMaker makeChild = [site](std::unique_ptr<PlacedControl> container, void* widget,
                                                   ControlView& parent) -> std::unique_ptr<NotificationChild> {
            return embedThroughFactory(site, std::move(container), widget, parent);
        };
        return instance_->platform().createHelp(instance_->module(), SiteAccess(site), makeChild);
    }
    void call(const MemberDescription& m, CallArguments& a) override
    {
        Help& h = *view_->help();
        switch (m.id) {
        case DISPID_Help_FusszeileFreigabe: {
            // The value travels through a local and is written back, so whatever f holds after the
            // call reaches the caller through the by-reference argument.
            bool f = a.boolean(0);
            h.FußzeileFreigabe(f);
            a.setBoolean(0, f);
            break;
        }
        case DISPID_Help_Rahmen:
            h.Rahmen(a.single(0), a.single(1), a.single(2), a.int16(3), static_cast<Colour>(a.int32(4)),
                     static_cast<Colour>(a.int32(5)));
            break;
        case DISPID_Help_Untenanzeigen: h.Untenanzeigen(a.text(0), a.text(1)); break;
        default: break;
        }
    }

    // S_OK or S_FALSE as the step answers; E_UNEXPECTED before the site is set.
    template <class Step>
    HRESULT diagnose(Step&& step) noexcept
    {
        // A view without diagnostics is answered like a missing view, with E_UNEXPECTED.
        ControlDiagnostics* d = view_ ? view_->diagnostics() : nullptr;
        if (!d)
            return E_UNEXPECTED;
        try {
            // S_FALSE still counts as success for SUCCEEDED, so callers must compare with S_OK to
            // learn whether the step took effect.
            return step(*d) ? S_OK : S_FALSE;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Tavro: diagnostics: %s\n", e.what());
            return E_FAIL;
        }
    }

    static std::unique_ptr<NotificationChild>
    embedThroughFactory(ITavroSite* site, std::unique_ptr<PlacedControl> container, void* widget, ControlView& parent);
};

// The child comes from the class factory of "Tavro.SMSMail" like any control a host creates,
// and is sited in the container's widget before anything else.
std::unique_ptr<NotificationChild> HelpObject::embedThroughFactory(ITavroSite* site,
                                                                   std::unique_ptr<PlacedControl> container,
                                                                   void* widget, ControlView& parent)
{
    const ClassDescription* smsmail = findClassByProgId(QString::fromLatin1(PROGID_SMSMail));
    ComPtr<IClassFactory> factory;
    // The callback returns a child and not a status, so each failure on this path is reported by
    // throwing the same error, whether the class, the object or its siting is at fault.
    if (!smsmail || FAILED(createClassFactory(*smsmail, IID_IClassFactory, factory.putVoid())))
        throw Failure(CannotCreateObject, QStringLiteral("ActiveX component can't create object: Tavro.SMSMail"));
    ComPtr<ITavroControl> control;
    if (FAILED(factory->CreateInstance(nullptr, IID_ITavroControl, control.putVoid())))
        throw Failure(CannotCreateObject, QStringLiteral("ActiveX component can't create object: Tavro.SMSMail"));
    // A new object starts with one reference, and adopt takes that one over; share would add a
    // second that nobody releases. The control holds its own reference from SetSite on, so the
    // local pointer may go.
    auto childSite = ComPtr<ITavroSite>::adopt(new ChildSite(site, widget, parent));
    if (FAILED(control->SetSite(childSite.get())))
        throw Failure(CannotCreateObject, QStringLiteral("ActiveX component can't create object: Tavro.SMSMail"));
    ComPtr<IDispatch> dispatch;
    control->QueryInterface(IID__SMSMail, dispatch.putVoid());
    ComPtr<ControlObjectBase> own;
    // Asked for after SetSite, since view() is null before it.
    control->QueryInterface(IID_TavroControlObject, own.putVoid());
    // The plain pointer stays valid after own is released because the control reference moved into
    // EmbeddedNotification keeps the object and its view alive.
    SMSMail* smsmailControl = own && own->view() ? own->view()->smsmail() : nullptr;
    return std::make_unique<EmbeddedNotification>(std::move(container), std::move(control), std::move(dispatch),
                                                  smsmailControl);
}

class ClassFactory final : public IClassFactory, private ModuleObject {
public:
    explicit ClassFactory(const ClassDescription& c) : class_(c) {}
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
        // The controls cannot be made part of another object, so any outer object is refused
        // before anything is created.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return createControl(class_, riid, object);
    }
    HRESULT LockServer(BOOL lock) noexcept override
    {
        // BOOL is an integer, and any value but zero counts as a lock.
        lockServer(lock != 0);
        return S_OK;
    }

private:
    const ClassDescription& class_;
};

// The object arrives with one reference. If the query succeeds the count goes from 1 to 2 and
// Release brings it back to 1, the caller's. If it fails, Release takes it from 1 to 0 and
// destroys the object, and the result stays null.
template <class T>
HRESULT answer(T* made, REFIID riid, void** object) noexcept
{
    const HRESULT status = made->QueryInterface(riid, object);
    made->Release();
    return status;
}

}  // namespace

HRESULT createControl(const ClassDescription& c, REFIID riid, void** object) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    try {
        // Only the object itself is made here; the module instance and the view wait for SetSite,
        // so a control can be created before Qt is running.
        if (c.clsid == CLSID_Help)
            return answer(static_cast<ITavroHelp*>(new HelpObject(c)), riid, object);
        if (c.clsid == CLSID_SMSMail)
            return answer(static_cast<ITavroSMSMail*>(new SMSMailObject(c)), riid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Reached when the description carries neither of the two class identifiers.
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT createClassFactory(const ClassDescription& c, REFIID riid, void** object) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    try {
        // The same release rule applies to the factory, so asking it for an unsupported interface
        // leaves no object behind.
        return answer(new ClassFactory(c), riid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace tavro::packaging
