// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// IDispatch::Invoke on both controls' described interfaces with arbitrary dispatch ids, flags
// and arguments: values and by-reference arguments of every variant type, named arguments, a
// member that reads each of its parameters. Every call answers an HRESULT; nothing crashes,
// leaks or reads beyond what it was given.
#include "src/packaging/dispatch.h"
#include "tavro/tavro.h"

#include <array>
#include <cstring>
#include <vector>

using namespace tavro::com;
using namespace tavro;
using namespace tavro::packaging;

namespace {

// Cursor that consumes the input from the front. Once the bytes run out, reads give zeros instead
// of failing, so an input of any length decodes to a complete call.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() { return size ? (--size, *data++) : 0; }
    template <class T>
    T value()
    {
        T v{};
        // A value cut short by the end of the input keeps zeros in the bytes that are left over.
        const std::size_t n = std::min(size, sizeof(T));
        std::memcpy(&v, data, n);
        data += n, size -= n;
        return v;
    }
};

const VARTYPE baseTypes[] = {VT_EMPTY, VT_NULL,    VT_I2,      VT_I4, VT_R4,  VT_R8,  VT_BSTR, VT_DISPATCH, VT_ERROR,
                             VT_BOOL,  VT_VARIANT, VT_UNKNOWN, VT_I1, VT_UI1, VT_UI2, VT_UI4,  VT_I8,       VT_INT};

// The storage a by-reference argument points to.
struct Referenced {
    // Eight bytes wide, so that each numeric base type fits when an argument points here.
    LONGLONG number = 0;
    BSTR text = nullptr;
    VARIANT variant;
};

}  // namespace

// The order of reads defines what an input means, so an added read shifts everything after it. An
// empty input decodes to the first class, its event interface, member 0, DISPATCH_METHOD and no
// arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    const auto& classes = library().classes;
    const ClassDescription& c = classes[in.byte() % classes.size()];
    const InterfaceDescription& interface = in.byte() & 1 ? c.defaultInterface : c.eventInterface;
    DISPID member = in.value<std::int8_t>();
    // Three of four byte values swap the raw id, -128 to 127, for a declared one, so most calls
    // get past the member lookup while unknown and negative ids still occur.
    if (!interface.members.empty() && (in.byte() & 3))
        member = interface.members[in.byte() % interface.members.size()].id;
    static const WORD flagChoices[] = {DISPATCH_METHOD, 2, 4, 8, DISPATCH_METHOD | 2, 4 | 8, 0, 0xFFFF};
    const WORD flags = flagChoices[in.byte() % 8];

    // 0 to 8, which the two arrays below can just hold.
    const std::size_t count = in.byte() % 9;
    std::array<VARIANT, 8> args;
    std::array<Referenced, 8> referenced;
    for (std::size_t i = 0; i < count; ++i) {
        VARIANT& v = args[i];
        VariantInit(&v);
        VariantInit(&referenced[i].variant);
        const std::uint8_t kind = in.byte();
        // The top bit selects by-reference independently of the type: 0x86 is 134, 134 % 18 is 8,
        // so it gives VT_BYREF | VT_ERROR.
        const VARTYPE base = baseTypes[kind % std::size(baseTypes)];
        const bool byReference = kind & 0x80;
        if (base == VT_BSTR) {
            const std::size_t length = std::min<std::size_t>(in.byte() % 32, in.size / 2);
            std::vector<OLECHAR> text(length);
            for (auto& ch : text)
                ch = in.value<OLECHAR>();
            referenced[i].text = SysAllocStringLen(text.data(), static_cast<UINT>(length));
        } else {
            referenced[i].number = in.value<LONGLONG>();
        }
        if (byReference) {
            v.vt = VT_BYREF | base;
            if (base == VT_BSTR)
                v.pbstrVal = &referenced[i].text;
            else if (base == VT_VARIANT) {
                // The inner variant gets a plain valid type, since arbitrary bits there could pass
                // for a pointer.
                referenced[i].variant.vt = VT_I2;
                referenced[i].variant.iVal = static_cast<SHORT>(referenced[i].number);
                v.pvarVal = &referenced[i].variant;
            } else if (base == VT_DISPATCH || base == VT_UNKNOWN) {
                referenced[i].number = 0;  // a null object
                v.byref = &referenced[i].number;
            } else
                v.byref = &referenced[i].number;
        } else if (base == VT_BSTR) {
            v.vt = VT_BSTR;
            v.bstrVal = referenced[i].text;
            // VariantClear frees a by-value string, so keeping the pointer here too would free it
            // twice at the end.
            referenced[i].text = nullptr;  // the argument owns it now
        } else if (base == VT_DISPATCH || base == VT_UNKNOWN || base == VT_VARIANT) {
            // Random bits must not become an object pointer, which VariantClear would release.
            v.vt = VT_EMPTY;
        } else {
            v.vt = base;
            v.llVal = referenced[i].number;
        }
    }
    // Bounded by the two slots in names and by count, as named arguments are part of the
    // arguments.
    const std::size_t named = std::min<std::size_t>(in.byte() % 3, count);
    std::array<DISPID, 2> names{};
    for (std::size_t i = 0; i < named; ++i)
        names[i] = in.byte() & 1 ? DISPID_PROPERTYPUT : static_cast<DISPID>(in.value<std::int8_t>());
    DISPPARAMS parameters{count ? args.data() : nullptr, named ? names.data() : nullptr, static_cast<UINT>(count),
                          static_cast<UINT>(named)};

    VARIANT result;
    VariantInit(&result);
    UINT argumentError = 0;
    // Reads each parameter with the accessor for its declared type, whatever was passed, and
    // writes by-reference booleans back into the caller's storage.
    const CallTarget call = [](const MemberDescription& m, CallArguments& a) {
        for (std::size_t i = 0; i < m.parameters.size(); ++i) {
            switch (m.parameters[i].type) {
            case VT_BOOL: a.boolean(i); break;
            case VT_I2: a.int16(i); break;
            case VT_I4: a.int32(i); break;
            case VT_BSTR: a.text(i); break;
            default: a.single(i); break;
            }
            if (m.parameters[i].byReference && m.parameters[i].type == VT_BOOL)
                a.setBoolean(i, true);
        }
    };
    invoke(interface, member, IID_NULL, flags, &parameters, &result, &argumentError, call);
    VariantClear(&result);
    for (std::size_t i = 0; i < count; ++i) {
        // Clearing a by-reference variant leaves its target alone, so the referenced string is
        // freed separately; SysFreeString accepts null.
        VariantClear(&args[i]);
        VariantClear(&referenced[i].variant);
        SysFreeString(referenced[i].text);
    }
    return 0;
}
