// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/packaging/dispatch.h"

namespace tavro::packaging {

namespace {

// A conversion that failed while the member read an argument.
struct ArgumentFailure {
    // The code from the failed conversion, which becomes the result of the whole call.
    HRESULT status;
    // Counted in parameter order; invoke maps it through slot to the index in rgvarg before
    // reporting it.
    std::size_t parameter;
};

// A null name gives a null QString, which compares equal to an empty one and so matches no member
// or parameter that has a name.
QString nameAt(LPOLESTR name)
{
    if (!name)
        return QString();
    qsizetype n = 0;
    while (name[n])
        ++n;
    return QString::fromUtf16(name, n);
}

// Automation callers mark an omitted argument with this error variant, so it has to be told apart
// from a real value before any conversion.
bool isMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

}  // namespace

// Each value starts as VT_EMPTY, so the destructor can clear all of them even when invoke stops
// halfway through the conversions.
CallArguments::CallArguments(std::size_t count) : values_(count), writeBack_(count, nullptr)
{
    for (VARIANT& v : values_)
        VariantInit(&v);
}

// Releases the strings and other contents that the conversions put into the values. The write-back
// pointers refer to the caller's variants and are left alone.
CallArguments::~CallArguments()
{
    for (VARIANT& v : values_)
        VariantClear(&v);
}

// Like the three getters below, this reads the union member without looking at vt. That holds
// because invoke has converted the value to the declared type, so i must name a parameter declared
// with the matching type; an index past the end throws from at().
bool CallArguments::boolean(std::size_t i) const { return values_.at(i).boolVal != 0; }
AutomationBool CallArguments::automationBoolean(std::size_t i) const { return values_.at(i).boolVal; }
std::int16_t CallArguments::int16(std::size_t i) const { return values_.at(i).iVal; }
std::int32_t CallArguments::int32(std::size_t i) const { return values_.at(i).lVal; }
QString CallArguments::text(std::size_t i) const { return fromBstr(values_.at(i).bstrVal); }

// Meant for a VT_VARIANT parameter, which invoke keeps in the type the caller sent. A VT_I2 of 5
// is read as 5.0f, and the stored value stays as it was. A text that is no number throws, and
// invoke reports it with the caller's index.
float CallArguments::single(std::size_t i) const
{
    OwnedVariant converted;
    const HRESULT hr = changeType(converted.get(), values_.at(i), VT_R4);
    if (FAILED(hr))
        throw ArgumentFailure{hr, i};
    return converted.get().fltVal;
}

// Changes the local copy alone. invoke carries it to the caller after the member returns, and just
// for a parameter that has a write-back target.
void CallArguments::setBoolean(std::size_t i, bool value)
{
    values_.at(i).boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Works in phases: check the request, map each parameter to an argument, convert all arguments,
// call the member, then write changed values back. The member does not run unless every argument
// was mapped and converted.
HRESULT invoke(const InterfaceDescription& interface, DISPID id, REFIID riid, WORD flags, DISPPARAMS* parameters,
               VARIANT* result, UINT* argumentError, const CallTarget& call) noexcept
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const MemberDescription* member = findMember(interface, id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    const bool put = member->kind == MemberKind::PropertyPut;
    // A put accepts either put flag; a method needs DISPATCH_METHOD, though other flags may be set
    // beside it.
    if (put ? !(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) : !(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    if (!parameters)
        return E_POINTER;
    if ((parameters->cArgs > 0 && !parameters->rgvarg) ||
        (parameters->cNamedArgs > 0 && !parameters->rgdispidNamedArgs))
        return E_POINTER;
    // Keeps the unsigned subtraction that yields positional from wrapping around.
    if (parameters->cNamedArgs > parameters->cArgs)
        return E_INVALIDARG;

    // The caller may pass no argumentError, so the index is stored just when there is a place for
    // it.
    const auto failAt = [&](HRESULT status, UINT index) {
        if (argumentError)
            *argumentError = index;
        return status;
    };
    const std::size_t count = member->parameters.size();
    std::vector<long> slot(count, -1);  // each parameter's index in rgvarg
    for (UINT k = 0; k < parameters->cNamedArgs; ++k) {
        const DISPID named = parameters->rgdispidNamedArgs[k];
        long target = -1;
        // The value of a put is its last parameter and is reached through DISPID_PROPERTYPUT
        // alone; the branch below excludes its plain index.
        if (put && named == DISPID_PROPERTYPUT)
            target = static_cast<long>(count) - 1;
        else if (named >= 0 && static_cast<std::size_t>(named) < count - (put ? 1 : 0))
            target = named;
        // Rejects an unknown id as well as a parameter named twice.
        if (target < 0 || slot[static_cast<std::size_t>(target)] >= 0)
            return failAt(DISP_E_PARAMNOTFOUND, k);
        slot[static_cast<std::size_t>(target)] = static_cast<long>(k);
    }
    if (put && slot[count - 1] < 0)
        return DISP_E_PARAMNOTOPTIONAL;
    // For a put of Start with four arguments, one of them named DISPID_PROPERTYPUT, slot[3] is 0
    // and three are positional. They arrive last to first, so slot[0] is 3, slot[1] is 2 and
    // slot[2] is 1.
    const UINT positional = parameters->cArgs - parameters->cNamedArgs;
    if (positional > count - (put ? 1 : 0))
        return DISP_E_BADPARAMCOUNT;
    for (UINT p = 0; p < positional; ++p) {
        // A positional argument may not fill a parameter that a named one has already taken.
        if (slot[p] >= 0)
            return failAt(DISP_E_PARAMNOTFOUND, parameters->cArgs - 1 - p);
        slot[p] = static_cast<long>(parameters->cArgs - 1 - p);
    }
    // No parameter is optional here, so a gap fails the call. From here on each slot holds a valid
    // index into rgvarg.
    for (std::size_t p = 0; p < count; ++p)
        if (slot[p] < 0)
            return DISP_E_BADPARAMCOUNT;

    CallArguments arguments(count);
    for (std::size_t p = 0; p < count; ++p) {
        const ParameterDescription& parameter = member->parameters[p];
        const UINT index = static_cast<UINT>(slot[p]);
        VARIANT& argument = parameters->rgvarg[index];
        const VARIANT& content = dereferenced(argument);
        if (isMissing(content))
            return failAt(DISP_E_PARAMNOTOPTIONAL, index);
        // A reference without a target has to be stopped here, since the conversion below and the
        // later write-back go through that pointer.
        if ((content.vt & VT_BYREF) && !content.byref)
            return failAt(E_POINTER, index);
        VARIANT& value = arguments.values_[p];
        if (parameter.type == VT_VARIANT) {
            // Reads the referenced value into a variant that holds it directly, keeping its type:
            // VT_BYREF | VT_I2 becomes VT_I2. No write-back is set, so a variant parameter never
            // changes the caller's variable.
            if (content.vt & VT_BYREF) {
                if (HRESULT hr = changeType(value, content, content.vt & VT_TYPEMASK); FAILED(hr))
                    return failAt(hr, index);
            } else if (HRESULT hr = VariantCopy(&value, &content); FAILED(hr)) {
                return failAt(hr, index);
            }
            continue;
        }
        // A by-reference parameter takes a reference of its own type, written back, or a variant
        // one; a by-value parameter takes any reference, read through it, as OLE Automation's
        // DispInvoke does (a host may pass Start's value as VT_BYREF | VT_BOOL).
        if (parameter.byReference && argument.vt == (VT_BYREF | parameter.type))
            arguments.writeBack_[p] = &argument;
        else if (parameter.byReference && (argument.vt & VT_BYREF) && argument.vt != (VT_BYREF | VT_VARIANT))
            return failAt(DISP_E_TYPEMISMATCH, index);
        if (HRESULT hr = changeType(value, content, parameter.type); FAILED(hr))
            return failAt(hr, index);
    }

    try {
        call(*member, arguments);
    } catch (const ArgumentFailure& f) {
        // The member may have run partly by now, but the write-back below is skipped, so the
        // caller's variables keep their values.
        return failAt(f.status, static_cast<UINT>(slot[f.parameter]));
    }

    for (std::size_t p = 0; p < count; ++p) {
        VARIANT* target = arguments.writeBack_[p];
        const VARIANT& value = arguments.values_[p];
        if (!target)
            continue;
        switch (member->parameters[p].type) {
        case VT_BOOL: *target->pboolVal = value.boolVal; break;
        case VT_I2: *target->piVal = value.iVal; break;
        case VT_I4: *target->plVal = value.lVal; break;
        default: break;  // texts are not changed by any member
        }
    }
    // The described members yield no value, so a caller that asks for a result gets an empty
    // variant.
    if (result)
        VariantInit(result);
    return S_OK;
}

// Resolves as many names as it can: a later unknown name does not undo the ids already found, it
// just changes the status.
HRESULT idsOfNames(const InterfaceDescription& interface, REFIID riid, LPOLESTR* names, UINT count,
                   DISPID* ids) noexcept
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if ((count > 0 && !names) || (count > 0 && !ids))
        return E_POINTER;
    if (count == 0)
        return S_OK;
    HRESULT status = S_OK;
    const QString memberName = nameAt(names[0]);
    const MemberDescription* member = nullptr;
    for (const MemberDescription& m : interface.members)
        if (m.name.compare(memberName, Qt::CaseInsensitive) == 0)
            member = &m;
    ids[0] = member ? member->id : DISPID_UNKNOWN;
    if (!member)
        status = DISP_E_UNKNOWNNAME;
    // Parameter ids are their positions, the same numbers invoke accepts as named arguments. For
    // Start, "Fehlernummer" gives 2, while "value" stays unknown because a put's value has its own
    // id.
    for (UINT k = 1; k < count; ++k) {
        ids[k] = DISPID_UNKNOWN;
        const QString parameterName = nameAt(names[k]);
        if (member)
            for (std::size_t p = 0; p < member->parameters.size(); ++p)
                if (member->parameters[p].name.compare(parameterName, Qt::CaseInsensitive) == 0 &&
                    !(member->kind == MemberKind::PropertyPut && p + 1 == member->parameters.size()))
                    ids[k] = static_cast<DISPID>(p);
        if (ids[k] == DISPID_UNKNOWN)
            status = DISP_E_UNKNOWNNAME;
    }
    return status;
}

}  // namespace tavro::packaging
