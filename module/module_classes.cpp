// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/module_classes.h"

#include "module/help_object.h"
#include "module/smsmail_object.h"
#include "tavro/tavro.h"

#include <array>

namespace tavro::module {

namespace {

// Pairs each control class's description with the function that makes its controls, in a table
// built on first use, and finds entries by class identifier. Callers get pointers into this static
// table, so they must not free them.
const std::array<ModuleClass, 2>& moduleClasses()
{
    static const std::array<ModuleClass, 2> classes{{
        {*packaging::findClassByProgId(QString::fromLatin1(PROGID_Help)), createHelpObject},
        {*packaging::findClassByProgId(QString::fromLatin1(PROGID_SMSMail)), createSMSMailObject},
    }};
    return classes;
}

}  // namespace

const ModuleClass* findModuleClass(const GUID& clsid)
{
    for (const ModuleClass& c : moduleClasses())
        if (c.description.clsid == clsid)
            return &c;
    return nullptr;
}

}  // namespace tavro::module
