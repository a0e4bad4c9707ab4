/*
 * Drives an embedded control from outside. Position, size and visibility are kept by the
 * container, and size changes and showing are passed on to the control; the two member calls are
 * packed into variants and sent as property puts through IDispatch. Failing statuses from the
 * control become exceptions.
 */
#include "src/packaging/embedded_notification.h"

#include "src/shared/failure.h"
#include "tavro/tavro.h"
#include "src/shared/variant.h"

namespace tavro::packaging {

namespace {

void check(HRESULT status, const char* member)
{
    if (FAILED(status))
        throw Failure(NoSuchMember,
                      QStringLiteral("SMSMail.%1 failed: 0x%2")
                          .arg(QLatin1String(member))
                          .arg(static_cast<std::uint32_t>(status), 8, 16, QLatin1Char('0')),
                      QStringLiteral("Tavro.SMSMail"));
}

// The one named argument is the value being put, and it applies to reversed[0]. Callers must
// therefore place the value first and the other arguments after it, last to first.
HRESULT put(IDispatch& d, DISPID id, VARIANT* reversed, UINT count)
{
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{reversed, &named, count, 1};
    UINT argumentError = 0;
    return d.Invoke(id, IID_NULL, 0x409, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, &argumentError);
}

}  // namespace

// Members are destroyed in reverse order of declaration, so both interface pointers are released
// before the container goes. The plain SMSMail pointer is not owned.
EmbeddedNotification::EmbeddedNotification(std::unique_ptr<PlacedControl> container, ComPtr<ITavroControl> control,
                                           ComPtr<IDispatch> dispatch, SMSMail* smsmail)
    : container_(std::move(container)), control_(std::move(control)), dispatch_(std::move(dispatch)), smsmail_(smsmail)
{
}

// Releasing the control terminates it.
EmbeddedNotification::~EmbeddedNotification() = default;

// SetExtent takes both dimensions, so the current height is read and handed back unchanged. If the
// control fails, the container already has its new width.
void EmbeddedNotification::setWidth(Twips v)
{
    container_->setWidth(v);
    FLOAT w = 0, h = 0;
    check(control_->GetExtent(&w, &h), "GetExtent");
    check(control_->SetExtent(v, h), "SetExtent");
}

void EmbeddedNotification::setHeight(Twips v)
{
    container_->setHeight(v);
    FLOAT w = 0, h = 0;
    check(control_->GetExtent(&w, &h), "GetExtent");
    check(control_->SetExtent(w, v), "SetExtent");
}

// Show is called only on the change from hidden to visible, so the old state has to be read before
// it is overwritten. Hiding touches the container alone.
void EmbeddedNotification::setVisible(bool v)
{
    const bool wasVisible = container_->visible();
    container_->setVisible(v);
    if (v && !wasVisible)
        check(control_->Show(), "Show");
}

void EmbeddedNotification::Start(std::int16_t Maschine, const QString& MaschinenBezeichnung, std::int16_t Fehlernummer,
                                 AutomationBool value)
{
    if (!dispatch_)
        throw Failure(ObjectNotSet, QStringLiteral("Object variable not set: SMSMail"));
    SHORT machine = Maschine, fault = Fehlernummer;
    BSTR designation = toBstr(MaschinenBezeichnung);
    VARIANT a[4];
    for (VARIANT& v : a)
        VariantInit(&v);
    // Filled from the last parameter to the first. The references point at locals of this
    // function, which outlive the call.
    a[0].vt = VT_BOOL;
    a[0].boolVal = value;
    a[1].vt = VT_BYREF | VT_I2;
    a[1].piVal = &fault;
    a[2].vt = VT_BYREF | VT_BSTR;
    a[2].pbstrVal = &designation;
    a[3].vt = VT_BYREF | VT_I2;
    a[3].piVal = &machine;
    // The status is kept and checked only after the string is freed, because check may throw.
    const HRESULT status = put(*dispatch_.get(), DISPID_SMSMail_Start, a, 4);
    SysFreeString(designation);
    check(status, "Start");
}

void EmbeddedNotification::BackColor(Colour colour)
{
    if (!dispatch_)
        throw Failure(ObjectNotSet, QStringLiteral("Object variable not set: SMSMail"));
    LONG value = static_cast<LONG>(colour);
    VARIANT a[1];
    VariantInit(&a[0]);
    // The only argument is also the value of the put, and it goes as a reference to a local.
    a[0].vt = VT_BYREF | VT_I4;
    a[0].plVal = &value;
    check(put(*dispatch_.get(), DISPID_SMSMail_BackColor, a, 1), "BackColor");
}

}  // namespace tavro::packaging
