#pragma once

#include "src/packaging/module_instance.h"
#include "src/packaging/type_description.h"
#include "tavro/diagnostics.h"
#include "tavro/site.h"
#include "tavro/tavro.h"

namespace tavro::packaging {

using namespace tavro::com;

// A new, unsited control of a described class, with one reference, answering riid; or the
// failure: E_NOINTERFACE (and no object) for an interface the control does not have.
HRESULT createControl(const ClassDescription& c, REFIID riid, void** object) noexcept;

// The class factory of a described class, with one reference.
HRESULT createClassFactory(const ClassDescription& c, REFIID riid, void** object) noexcept;

// Identifies the module's own objects to the module itself; never answered to anyone else in
// a useful way (a host that asks gets an object it cannot use).
// {6B75898E-8C30-47F0-99E3-A6AFA6B6E74F}
inline constexpr IID IID_TavroControlObject{
    0x6B75898E, 0x8C30, 0x47F0, {0x99, 0xE3, 0xA6, 0xAF, 0xA6, 0xB6, 0xE7, 0x4F}};

// The site the Help control gives its embedded SMSMail control: the Help control's own site
// for everything but the parent widget, which is the container's, and the Help control's view.
// {DAA45A4B-58A4-4E1D-9D3B-A1E6A70E58C1}
inline constexpr IID IID_TavroChildSite{0xDAA45A4B, 0x58A4, 0x4E1D, {0x9D, 0x3B, 0xA1, 0xE6, 0xA7, 0x0E, 0x58, 0xC1}};

}  // namespace tavro::packaging
