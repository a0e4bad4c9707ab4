// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/help_object.h"

#include "module/control_object.h"
#include "module/help_view.h"
#include "src/shared/variant.h"

#include <QJsonDocument>

#include <new>

namespace tavro::module {

namespace {

// Exposes the Help control through its dual interface and, on the same object, a diagnostics
// interface. The diagnostic methods go through diagnose, which guards the view and turns each
// step's answer into an HRESULT. The interface's own methods check their pointers and wrap them as
// by-reference VARIANTs for callByReference; call() is where a dispatch id is matched to the Help
// method and the arguments are unpacked. Both routes need the view, and call() also needs its
// widget to be alive.
class HelpObject final : public ControlObject<ITavroHelp, HelpView>, public ITavroDiagnostics {
public:
    using ControlObject::ControlObject;

    // The diagnostics are an interface of the Help control only.
    void* findInterface(REFIID riid) noexcept override
    {
        // The cast matters: the diagnostics are a second base with an address of their own, and a
        // void* to the object's start would lead the caller to the wrong method table.
        if (riid == IID_ITavroDiagnostics)
            return static_cast<ITavroDiagnostics*>(this);
        return ControlObject::findInterface(riid);
    }
    // Both bases bring in the IUnknown methods. These three overrides send them to ControlObject,
    // so that either interface pointer works on the same reference count and interface lookup.
    HRESULT QueryInterface(REFIID riid, void** object) noexcept override
    {
        return ControlObject::QueryInterface(riid, object);
    }
    ULONG AddRef() noexcept override { return ControlObject::AddRef(); }
    ULONG Release() noexcept override { return ControlObject::Release(); }

    // ITavroDiagnostics
    HRESULT Describe(BSTR* json) noexcept override
    {
        if (!json)
            return E_POINTER;
        *json = nullptr;
        // The result was set to null first, so a failed step leaves the caller a null string and
        // not a stale pointer.
        return diagnose([&](HelpView& v) {
            *json = toBstr(QString::fromUtf8(QJsonDocument(v.describe()).toJson(QJsonDocument::Compact)));
            // Describing has no "no such thing" answer: with the widget gone the host still gets
            // S_OK, with an empty object.
            return true;
        });
    }
    HRESULT PressFooterKey(LONG key) noexcept override
    {
        return diagnose([&](HelpView& v) { return v.press({hmi::PanelKey::Target::Footer, static_cast<int>(key)}); });
    }
    HRESULT PressNotificationKey(LONG key) noexcept override
    {
        return diagnose([&](HelpView& v) {
            return v.press({hmi::PanelKey::Target::Notification, static_cast<int>(key)});
        });
    }
    HRESULT Tick(BSTR timerName) noexcept override
    {
        return diagnose([&](HelpView& v) { return v.tick(fromBstr(timerName)); });
    }
    HRESULT WaitForVideo(LONG ms) noexcept override
    {
        return diagnose([&](HelpView& v) { return v.waitForVideo(ms); });
    }
    HRESULT WaitForVideoPicture(LONG ms) noexcept override
    {
        return diagnose([&](HelpView& v) { return v.waitForVideoPicture(ms); });
    }
    HRESULT WaitForPage(LONG ms) noexcept override
    {
        return diagnose([&](HelpView& v) { return v.waitForPage(ms); });
    }

    HRESULT FusszeileFreigabe(VARIANT_BOOL* Freigabe) noexcept override
    {
        if (!Freigabe)
            return E_POINTER;
        // The VARIANT refers to the caller's own variable, which is how the changed value gets
        // back to it.
        VARIANT a[1] = {reference(VT_BOOL, Freigabe)};
        return callByReference(DISPID_Help_FusszeileFreigabe, DISPATCH_METHOD, a, 1, false);
    }
    HRESULT Rahmen(VARIANT* x1, VARIANT* y1, VARIANT* x2, SHORT* y2, LONG* Farbe1, LONG* Farbe2) noexcept override
    {
        if (!x1 || !y1 || !x2 || !y2 || !Farbe1 || !Farbe2)
            return E_POINTER;
        // Dispatch arguments run from last to first, so Farbe2 leads and x1 closes. call() counts
        // in declared order: x1 is 0, y2 is 3 and Farbe2 is 5. The VT codes must match the pointer
        // types, as each reference is read by its code.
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
    void call(const MemberDescription& m, CallArguments& a) override
    {
        // The host may have deleted the widget with its parent; the call then does nothing.
        if (!view_->widget())
            return;
        Help& h = view_->widget()->control().help();
        switch (m.id) {
        case DISPID_Help_FusszeileFreigabe: {
            // A VARIANT_BOOL is not a C++ bool (true is -1), so the value passes through a local
            // and is written back after the call.
            bool f = a.boolean(0);
            h.FusszeileFreigabe(f);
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
        if (!view_)
            return E_UNEXPECTED;
        // A step may run the event loop, where the host can release its last reference; self is
        // held until the step has returned.
        const auto self = hold();
        try {
            return step(*view_) ? S_OK : S_FALSE;
        } catch (const std::exception& e) {
            // Exceptions must not cross the COM boundary, so the text goes to the log and the host
            // gets only E_FAIL.
            qCWarning(lcHelp).noquote() << QStringLiteral("diagnostics: ") + QString::fromLocal8Bit(e.what());
            return E_FAIL;
        }
    }
};

}  // namespace

HRESULT createHelpObject(const ClassDescription& c, REFIID riid, void** object) noexcept
{
    // The nothrow new gives null when memory runs out, and answer receives that null. The cast
    // names one base because the object has two that lead to IUnknown.
    return answer(static_cast<ITavroHelp*>(new (std::nothrow) HelpObject(c)), riid, object);
}

}  // namespace tavro::module
