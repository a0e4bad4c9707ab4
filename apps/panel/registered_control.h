// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com_ptr.h"
#include "tavro/site.h"

#include <QString>

namespace tavro::panel {

// Creates a control as any host of the module does (tavro/class_registry.h): the class
// registry names the class and the module for the ProgID, the module is loaded from there, and
// its class factory makes the control. The module stays loaded until the process ends. Throws
// a Failure that names the ProgID, the registry files or the module when the control cannot be
// made.
com::ComPtr<com::ITavroControl> createRegisteredControl(const QString& progId);

}  // namespace tavro::panel
