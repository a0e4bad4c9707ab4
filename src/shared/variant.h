// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com.h"
#include "src/shared/value.h"

#include <QString>

namespace tavro {

using namespace tavro::com;

QString fromBstr(BSTR text);
// A new text the receiver frees; null when memory runs out.
BSTR toBstr(const QString& text);

// A variant this side owns: cleared when it goes.
class OwnedVariant {
public:
    OwnedVariant() { VariantInit(&v_); }
    ~OwnedVariant() { VariantClear(&v_); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
    VARIANT* operator&() { return &v_; }
    VARIANT& get() { return v_; }
    const VARIANT& get() const { return v_; }

private:
    VARIANT v_;
};

// The variant a by-reference variant points to, or the variant itself.
const VARIANT& dereferenced(const VARIANT& v);

// Converts a variant to one of VT_BOOL, VT_I2, VT_I4, VT_R4, VT_R8 or VT_BSTR as OLE Automation
// does: numbers round half to even and fail with DISP_E_OVERFLOW outside the target's range,
// true is -1, empty is 0, false or the empty text, null and texts that are no number are
// DISP_E_TYPEMISMATCH. By-reference sources are read through their pointer. out is cleared
// first and stays empty on failure.
HRESULT changeType(VARIANT& out, const VARIANT& in, VARTYPE to);

// A value of the HMI as a variant and back. toValue throws the type mismatch failure for a
// variant type the HMI does not hand out.
void toVariant(const Value& value, VARIANT& out);
Value toValue(const VARIANT& v);

}  // namespace tavro
