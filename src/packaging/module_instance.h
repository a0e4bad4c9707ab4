#pragma once

#include "src/packaging/module_platform.h"

#include <memory>

namespace tavro::packaging {

// The state of the loaded module while any of its controls has a site: the first site, the
// platform and the module state that all controls share. Made for the first control that
// gets a site and gone with the last control that holds it.
class ModuleInstance {
public:
    // The current instance, or a new one over this site. Throws a Failure when the platform
    // cannot serve.
    static std::shared_ptr<ModuleInstance> acquire(ITavroSite* site);
    ~ModuleInstance();

    Module& module() { return *module_; }
    ModulePlatform& platform() { return *platform_; }
    const SiteAccess& site() const { return site_; }

private:
    explicit ModuleInstance(ITavroSite* site);
    SiteAccess site_;
    std::unique_ptr<ModulePlatform> platform_;
    std::unique_ptr<Module> module_;
};

// Live objects of the module (controls, class factories, connection points) and server locks,
// for DllCanUnloadNow.
void objectMade() noexcept;
void objectGone() noexcept;
void lockServer(bool lock) noexcept;
bool moduleInUse() noexcept;

// The reference count of one of the module's COM objects: a live object of the module from its
// construction to its destruction, deleted with its last reference.
class ModuleObject {
protected:
    ModuleObject() noexcept { objectMade(); }
    virtual ~ModuleObject() { objectGone(); }
    ULONG addReference() noexcept { return ++refs_; }
    ULONG releaseReference() noexcept
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    ULONG refs_ = 1;
};

}  // namespace tavro::packaging
