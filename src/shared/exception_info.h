// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The answer of a COM object to a failure of the code behind it: DISP_E_EXCEPTION with an
// EXCEPINFO that carries the failure's number (wCode, or scode for a number beyond 16 bits),
// description and source, as the caller of a site's or a helper's interface reads it.

#include "src/shared/failure.h"
#include "src/shared/variant.h"

#include <exception>
#include <new>

namespace tavro {

inline HRESULT failed(EXCEPINFO* info, std::int32_t number, const QString& description, const QString& source) noexcept
{
    if (info) {
        *info = EXCEPINFO{};
        if (number > 0 && number <= 0xFFFF)
            info->wCode = static_cast<WORD>(number);
        else
            info->scode = number;
        info->bstrDescription = toBstr(description);
        info->bstrSource = toBstr(source);
    }
    return DISP_E_EXCEPTION;
}

// Runs one operation; what it throws goes back as the call's result.
template <class F>
HRESULT guarded(EXCEPINFO* info, F&& operation) noexcept
{
    try {
        operation();
        return S_OK;
    } catch (const Failure& f) {
        return failed(info, f.number(), f.description(), f.source());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

}  // namespace tavro
