#include "src/packaging/module_instance.h"

#include <atomic>

namespace tavro::packaging {

namespace {
std::weak_ptr<ModuleInstance> current;
std::atomic<long> liveObjects{0};
std::atomic<long> locks{0};
}  // namespace

std::shared_ptr<ModuleInstance> ModuleInstance::acquire(ITavroSite* site)
{
    if (auto existing = current.lock())
        return existing;
    std::shared_ptr<ModuleInstance> made(new ModuleInstance(site));
    current = made;
    return made;
}

ModuleInstance::ModuleInstance(ITavroSite* site) : site_(site), platform_(createModulePlatform(site_))
{
    // The services come from the site on first use, as the controls ask for them.
    ModuleServices services;
    const SiteAccess* access = &site_;
    services.createVariables = [access] { return access->variables(); };
    services.createApplication = [access] { return access->application(); };
    services.createErrorSink = [access] { return access->errorSink(); };
    services.createProjectTexts = [access] { return access->projectTexts(); };
    platform_->completeServices(services);
    module_ = std::make_unique<Module>(std::move(services));
    platform_->attach(*module_);
}

// The module state goes before the platform whose services it uses.
ModuleInstance::~ModuleInstance() { module_.reset(); }

void objectMade() noexcept { ++liveObjects; }
void objectGone() noexcept { --liveObjects; }
void lockServer(bool lock) noexcept
{
    if (lock)
        ++locks;
    else if (locks > 0)
        --locks;
}
bool moduleInUse() noexcept { return liveObjects > 0 || locks > 0; }

}  // namespace tavro::packaging
