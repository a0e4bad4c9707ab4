// Uses the installed public headers, the installed class registry library and the installed
// module, as a host of its own does: finds each control's class in the class registry, loads
// the module it names and asks it for the class factory.
#include <tavro/class_registry.h>
#include <tavro/com_ptr.h>
#include <tavro/loaded_module.h>
#include <tavro/tavro.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace tavro::com;

int main()
{
    for (const char* progId : {PROGID_Help, PROGID_SMSMail}) {
        std::string problem;
        const auto registered = findClass(progId, &problem);
        if (!registered) {
            std::fprintf(stderr, "tavro_consumer: %s\n", problem.c_str());
            return 1;
        }
        std::error_code error;
        if (!std::filesystem::equivalent(registered->module, TAVRO_MODULE, error)) {
            std::fprintf(stderr, "tavro_consumer: %s is registered with %s, not with the installed module %s\n", progId,
                         registered->module.c_str(), TAVRO_MODULE);
            return 1;
        }
        LoadedModule module;
        if (FAILED(loadModule(registered->module, &module, &problem))) {
            std::fprintf(stderr, "tavro_consumer: %s\n", problem.c_str());
            return 1;
        }
        ComPtr<IClassFactory> factory;
        const HRESULT hr = module.getClassObject(registered->clsid, IID_IClassFactory, factory.putVoid());
        if (hr != S_OK || !factory) {
            std::fprintf(stderr, "tavro_consumer: %s has no class factory for %s (0x%08X)\n", module.file.c_str(),
                         progId, static_cast<unsigned>(hr));
            return 1;
        }
    }
    std::printf("tavro_consumer: the class registry names %s, which gives the class factories of Help and SMSMail\n",
                TAVRO_MODULE);
    return 0;
}
