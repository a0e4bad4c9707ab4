// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/module_object.h"

#include <atomic>

namespace tavro::module {

namespace {
// Counts existing module objects and server locks; the module is in use while either count is
// above zero, so a lock holds it even without objects.
std::atomic<long> liveObjects{0};
std::atomic<long> locks{0};
}  // namespace

ModuleObject::ModuleObject() noexcept { ++liveObjects; }

ModuleObject::~ModuleObject() { --liveObjects; }

void lockServer(bool lock) noexcept
{
    if (lock)
        ++locks;
    else if (locks > 0)
        --locks;
}

bool moduleInUse() noexcept { return liveObjects > 0 || locks > 0; }

}  // namespace tavro::module
