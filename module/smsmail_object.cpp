// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/smsmail_object.h"

#include "module/control_object.h"
#include "module/smsmail_view.h"
#include "src/shared/variant.h"

#include <new>

namespace tavro::module {

namespace {

// Exposes the SMSMail control as a COM object. Each interface method checks its pointers, packs
// its arguments into a VARIANT array in reverse order, last argument first, and hands them to
// callByReference with its dispatch id. The override of call works the other way round: it counts
// arguments from zero in declaration order and passes them to the control in the view.
class SMSMailObject final : public ControlObject<ITavroSMSMail, SMSMailView> {
public:
    using ControlObject::ControlObject;

    HRESULT put_Start(SHORT* Maschine, BSTR* MaschinenBezeichnung, SHORT* Fehlernummer,
                      VARIANT_BOOL value) noexcept override
    {
        if (!Maschine || !MaschinenBezeichnung || !Fehlernummer)
            return E_POINTER;
        // The new value is the last parameter, so it belongs in slot 0; Maschine, the first, goes
        // into slot 3. Slot 0 stays blank here because value arrives by value and is filled in
        // below as a plain VT_BOOL.
        VARIANT a[4] = {
            {}, reference(VT_I2, Fehlernummer), reference(VT_BSTR, MaschinenBezeichnung), reference(VT_I2, Maschine)};
        VariantInit(&a[0]);
        a[0].vt = VT_BOOL;
        a[0].boolVal = value;
        return callByReference(DISPID_SMSMail_Start, DISPATCH_PROPERTYPUT, a, 4, true);
    }
    HRESULT Rahmen(VARIANT* x1, VARIANT* y1, VARIANT* x2, SHORT* y2) noexcept override
    {
        if (!x1 || !y1 || !x2 || !y2)
            return E_POINTER;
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
    // Needs view_ to hold a view, since the control is taken through it at once. An id outside
    // these three does nothing.
    void call(const MemberDescription& m, CallArguments& a) override
    {
        SMSMail& s = view_->control();
        switch (m.id) {
        // Index 0 is Maschine and index 3 the property's value, the mirror image of the array in
        // put_Start.
        case DISPID_SMSMail_Start: s.Start(a.int16(0), a.text(1), a.int16(2), a.automationBoolean(3)); break;
        case DISPID_SMSMail_Rahmen: s.Rahmen(a.single(0), a.single(1), a.single(2), a.int16(3)); break;
        case DISPID_SMSMail_BackColor: s.BackColor(static_cast<Colour>(a.int32(0))); break;
        default: break;
        }
    }
};

}  // namespace

HRESULT createSMSMailObject(const ClassDescription& c, REFIID riid, void** object) noexcept
{
    // The function is noexcept, so the allocation must yield null rather than throw when memory
    // runs out.
    return answer(static_cast<ITavroSMSMail*>(new (std::nothrow) SMSMailObject(c)), riid, object);
}

}  // namespace tavro::module
