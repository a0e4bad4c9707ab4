// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/type_description.h"
#include "src/shared/int16.h"
#include "src/shared/variant.h"

#include <functional>
#include <vector>

namespace tavro::packaging {

// The arguments of one call, converted to the member's parameter types, in parameter order.
// A variant parameter is converted when the member reads it; a conversion that fails there
// fails the call with that argument's index.
class CallArguments {
public:
    explicit CallArguments(std::size_t count);
    ~CallArguments();
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    // A boolean as the control reads it: any value other than false counts as true.
    bool boolean(std::size_t i) const;
    // A boolean as the caller gave it, for a member that counts only -1 as true.
    AutomationBool automationBoolean(std::size_t i) const;
    std::int16_t int16(std::size_t i) const;
    std::int32_t int32(std::size_t i) const;
    QString text(std::size_t i) const;
    float single(std::size_t i) const;
    // Changes a by-reference argument; the caller's variable gets the value after the call.
    void setBoolean(std::size_t i, bool value);

private:
    friend HRESULT invoke(const InterfaceDescription&, DISPID, REFIID, WORD, DISPPARAMS*, VARIANT*, UINT*,
                          const std::function<void(const MemberDescription&, CallArguments&)>&) noexcept;
    std::vector<VARIANT> values_;
    std::vector<VARIANT*> writeBack_;  // the caller's by-reference variant, or null
};

using CallTarget = std::function<void(const MemberDescription&, CallArguments&)>;

// IDispatch::Invoke over a described interface: positional arguments come last to first,
// named ones (parameter indexes, DISPID_PROPERTYPUT for a put's value) before them. A
// by-reference parameter takes a by-reference argument of its own type, whose variable is
// written back, or any by-value argument that converts to it. On a failing argument,
// *argumentError is its index in rgvarg.
HRESULT invoke(const InterfaceDescription& interface, DISPID member, REFIID riid, WORD flags, DISPPARAMS* parameters,
               VARIANT* result, UINT* argumentError, const CallTarget& call) noexcept;

// IDispatch::GetIDsOfNames: the member's name, then its parameters' names, without regard to
// case. Unknown names get DISPID_UNKNOWN and the result DISP_E_UNKNOWNNAME.
HRESULT idsOfNames(const InterfaceDescription& interface, REFIID riid, LPOLESTR* names, UINT count,
                   DISPID* ids) noexcept;

}  // namespace tavro::packaging
