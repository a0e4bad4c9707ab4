// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/variant.h"

#include "src/shared/failure.h"

#include <cmath>
#include <limits>

namespace tavro {

// Converts between automation variants, their strings and the HMI's Value. Reading runs through
// scalar, which resolves a by-reference source into a by-value copy, and then mostly through
// numberOf, which gives a double or a failing status; changeType and toValue build their results
// from that. Strings read this way are only borrowed from the source, while strings written out
// are fresh allocations from toBstr that the receiver owns. Both writers clear their target first,
// so it must be an initialised variant.
QString fromBstr(BSTR text)
{
    return text ? QString::fromUtf16(text, static_cast<qsizetype>(SysStringLen(text))) : QString();
}

// The length is passed explicitly, so zero characters inside the text survive, as they do in
// fromBstr.
BSTR toBstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), static_cast<UINT>(text.size()));
}

// Follows one level only. With a null pvarVal the variant itself comes back, still marked
// by-reference, and scalar then refuses it.
const VARIANT& dereferenced(const VARIANT& v)
{
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal)
        return *v.pvarVal;
    return v;
}

namespace {

// A number read from a variant, or why there is none.
struct Number {
    HRESULT status = S_OK;
    double value = 0;
    bool isBoolean = false;
};

Number parseNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    // A text such as "inf" parses but is not finite, so it counts as no number.
    if (ok && std::isfinite(d))
        return {S_OK, d};
    return {DISP_E_TYPEMISMATCH};
}

// The by-value content of a variant, with by-reference scalars read through their pointer.
bool scalar(const VARIANT& v, VARTYPE& type, VARIANT& content)
{
    const VARIANT& d = dereferenced(v);
    // A shallow copy: a string in content still belongs to the source, so content must not be
    // cleared and must not be used after the source is gone.
    content = d;
    type = d.vt;
    if (!(d.vt & VT_BYREF))
        return true;
    if (!d.byref)
        return false;
    type = d.vt & VT_TYPEMASK;
    switch (type) {
    case VT_I2: content.iVal = *d.piVal; break;
    case VT_I4: content.lVal = *d.plVal; break;
    case VT_R4: content.fltVal = *d.pfltVal; break;
    case VT_R8: content.dblVal = *d.pdblVal; break;
    case VT_BOOL: content.boolVal = *d.pboolVal; break;
    case VT_BSTR: content.bstrVal = *d.pbstrVal; break;
    case VT_I8: content.llVal = *d.pllVal; break;
    case VT_UI1: content.bVal = *d.pbVal; break;
    case VT_ERROR: content.scode = *d.pscode; break;
    default: return false;
    }
    // Drops the by-reference flag, so that callers can switch on the plain type.
    content.vt = type;
    return true;
}

Number numberOf(const VARIANT& c)
{
    switch (c.vt) {
    case VT_EMPTY: return {S_OK, 0};
    case VT_I1: return {S_OK, double(c.cVal)};
    case VT_UI1: return {S_OK, double(c.bVal)};
    case VT_I2: return {S_OK, double(c.iVal)};
    case VT_UI2: return {S_OK, double(c.uiVal)};
    case VT_I4: return {S_OK, double(c.lVal)};
    case VT_UI4: return {S_OK, double(c.ulVal)};
    case VT_INT: return {S_OK, double(c.intVal)};
    case VT_UINT: return {S_OK, double(c.uintVal)};
    case VT_I8: return {S_OK, double(c.llVal)};
    case VT_UI8: return {S_OK, double(c.ullVal)};
    case VT_R4: return {S_OK, double(c.fltVal)};
    case VT_R8: return {S_OK, c.dblVal};
    case VT_BOOL: return {S_OK, c.boolVal ? -1.0 : 0.0, true};
    case VT_BSTR: return parseNumber(fromBstr(c.bstrVal));
    default: return {DISP_E_TYPEMISMATCH};
    }
}

HRESULT toInteger(double d, double low, double high, double& out)
{
    if (!std::isfinite(d))
        return DISP_E_OVERFLOW;
    // The range is tested on the rounded number. For VT_I2, 32767.4 gives 32767, 32767.5 rounds to
    // 32768 and overflows, and -32768.5 rounds to the even -32768 and passes.
    const double r = std::nearbyint(d);  // halves to even
    if (r < low || r > high)
        return DISP_E_OVERFLOW;
    out = r;
    return S_OK;
}

QString numberText(double d)
{
    // The bound keeps the cast within long long and whole numbers free of an exponent: 1200000
    // reads "1200000", while 1e15 takes the other branch and reads "1e+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<long long>(d));
    // Fifteen digits drop the binary remainder: 0.1 + 0.2 reads "0.3".
    return QString::number(d, 'g', 15);
}

}  // namespace

HRESULT changeType(VARIANT& out, const VARIANT& in, VARTYPE to)
{
    // Done before in is read, so in must neither be out nor point to it. Each branch sets out.vt
    // only once its result is certain, which keeps out empty on failure.
    VariantClear(&out);
    VARTYPE type;
    VARIANT c;
    if (!scalar(in, type, c))
        return DISP_E_BADVARTYPE;
    if (c.vt == VT_NULL || c.vt == VT_ERROR || c.vt == VT_DISPATCH || c.vt == VT_UNKNOWN)
        return DISP_E_TYPEMISMATCH;
    if (to == VT_BSTR) {
        QString text;
        // Text, booleans and floats are handled ahead of the numeric path, which would write true
        // as "-1" and the float 0.1 as "0.100000001490116". An empty source leaves the text empty.
        if (c.vt == VT_BSTR)
            text = fromBstr(c.bstrVal);
        else if (c.vt == VT_BOOL)
            text = c.boolVal ? QStringLiteral("True") : QStringLiteral("False");
        else if (c.vt == VT_R4)
            text = QString::number(double(c.fltVal), 'g', 7);
        else if (c.vt != VT_EMPTY) {
            const Number n = numberOf(c);
            if (FAILED(n.status))
                return n.status;
            text = numberText(n.value);
        }
        out.bstrVal = toBstr(text);
        if (!out.bstrVal)
            return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        return S_OK;
    }
    // An automation boolean keeps the 16-bit value the caller gave: true is -1, and what any
    // other value means is the callee's to say.
    if (to == VT_BOOL && c.vt == VT_BOOL) {
        out.vt = VT_BOOL;
        out.boolVal = c.boolVal;
        return S_OK;
    }
    if (to == VT_BOOL && c.vt == VT_BSTR) {
        const QString t = fromBstr(c.bstrVal).trimmed();
        // Any other text goes on to the numeric path: "0" is false, "5" is true, "yes" is a type
        // mismatch.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            out.vt = VT_BOOL;
            out.boolVal = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }
    const Number n = numberOf(c);
    if (FAILED(n.status))
        return n.status;
    double r = 0;
    switch (to) {
    case VT_BOOL:
        out.vt = VT_BOOL;
        out.boolVal = n.value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_I2:
        if (HRESULT hr = toInteger(n.value, -32768.0, 32767.0, r); FAILED(hr))
            return hr;
        out.vt = VT_I2;
        out.iVal = static_cast<SHORT>(r);
        return S_OK;
    case VT_I4:
        if (HRESULT hr = toInteger(n.value, -2147483648.0, 2147483647.0, r); FAILED(hr))
            return hr;
        out.vt = VT_I4;
        out.lVal = static_cast<LONG>(r);
        return S_OK;
    case VT_R4:
        // Tested before the cast, since a double beyond float's range has no defined conversion.
        // Infinity is refused here too, whereas VT_R8 takes it.
        if (std::fabs(n.value) > double(std::numeric_limits<float>::max()))
            return DISP_E_OVERFLOW;
        out.vt = VT_R4;
        out.fltVal = static_cast<float>(n.value);
        return S_OK;
    case VT_R8:
        out.vt = VT_R8;
        out.dblVal = n.value;
        return S_OK;
    default: return DISP_E_BADVARTYPE;
    }
}

void toVariant(const Value& value, VARIANT& out)
{
    VariantClear(&out);
    if (value.isEmpty())
        return;
    if (value.isNull()) {
        out.vt = VT_NULL;
    } else if (value.isBoolean()) {
        out.vt = VT_BOOL;
        out.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (value.isInteger()) {
        const double d = value.toDouble();
        // The narrower type is preferred: 5 becomes VT_I4, 3000000000 becomes VT_I8.
        if (d >= -2147483648.0 && d <= 2147483647.0) {
            out.vt = VT_I4;
            out.lVal = static_cast<LONG>(d);
        } else {
            out.vt = VT_I8;
            out.llVal = static_cast<LONGLONG>(d);
        }
    } else if (value.isDouble()) {
        out.vt = VT_R8;
        out.dblVal = value.toDouble();
    } else {
        out.vt = VT_BSTR;
        out.bstrVal = toBstr(value.toText());
    }
}

Value toValue(const VARIANT& v)
{
    VARTYPE type;
    VARIANT c;
    if (!scalar(v, type, c))
        throw Failure(TypeMismatch, QStringLiteral("Type mismatch: variant type %1").arg(v.vt));
    // VT_I8 has a case of its own because a double cannot hold every 64-bit integer.
    switch (c.vt) {
    case VT_EMPTY: return Value();
    case VT_NULL: return Value::null();
    case VT_BOOL: return Value(c.boolVal != 0);
    case VT_BSTR: return Value(fromBstr(c.bstrVal));
    case VT_R4: return Value(double(c.fltVal));
    case VT_R8: return Value(c.dblVal);
    case VT_I8: return Value(static_cast<long long>(c.llVal));
    default: {
        // Integers of up to 32 bits pass through the double exactly. Objects and error codes have
        // no number and throw, naming the type of v as it was given, by-reference flag included.
        const Number n = numberOf(c);
        if (FAILED(n.status))
            throw Failure(TypeMismatch, QStringLiteral("Type mismatch: variant type %1").arg(v.vt));
        return Value(static_cast<long long>(n.value));
    }
    }
}

}  // namespace tavro
