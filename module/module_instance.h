// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "module/module_platform.h"
#include "module/site_services.h"
#include "src/shared/module.h"

#include <QString>

#include <memory>

namespace tavro::module {

// The state of the loaded module while any of its controls has a site: the first site, the
// platform and the module state that all controls share. Made for the first control that
// gets a site and gone with the last control that holds it.
class ModuleInstance {
public:
    // The current instance, or a new one over this site for the controls' code running from
    // moduleFile. Throws a Failure when the platform cannot serve.
    static std::shared_ptr<ModuleInstance> acquire(ITavroSite* site, const QString& moduleFile);
    ~ModuleInstance();
    ModuleInstance(const ModuleInstance&) = delete;
    ModuleInstance& operator=(const ModuleInstance&) = delete;

    Module& module() { return *module_; }
    ModulePlatform& platform() { return *platform_; }
    const SiteAccess& site() const { return site_; }

private:
    ModuleInstance(ITavroSite* site, const QString& moduleFile);
    SiteAccess site_;
    std::unique_ptr<ModulePlatform> platform_;
    std::unique_ptr<Module> module_;
};

}  // namespace tavro::module
