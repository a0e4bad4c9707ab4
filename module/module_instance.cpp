// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/module_instance.h"

namespace tavro::module {

namespace {
std::weak_ptr<ModuleInstance> current;
}  // namespace

std::shared_ptr<ModuleInstance> ModuleInstance::acquire(ITavroSite* site, const QString& moduleFile)
{
    if (auto existing = current.lock())
        return existing;
    std::shared_ptr<ModuleInstance> made(new ModuleInstance(site, moduleFile));
    current = made;
    return made;
}

ModuleInstance::ModuleInstance(ITavroSite* site, const QString& moduleFile)
    : site_(site), platform_(std::make_unique<ModulePlatform>(site_, moduleFile))
{
    module_ = std::make_unique<Module>(platform_->services(site_));
    platform_->attach(*module_);
}

// The module state goes before the platform whose services it uses.
ModuleInstance::~ModuleInstance() { module_.reset(); }

}  // namespace tavro::module
