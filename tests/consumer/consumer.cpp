// Uses the installed public headers and the installed module, as a host of its own does: loads
// the module and asks it for the class factory of each control.
#include <tavro/com.h>
#include <tavro/tavro.h>

#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>

using namespace tavro::com;

int main()
{
    void* module = dlopen(TAVRO_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "tavro_consumer: cannot load %s: %s\n", TAVRO_MODULE, dlerror());
        return 1;
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(module, "DllGetClassObject"));
    if (!getClassObject) {
        std::fprintf(stderr, "tavro_consumer: %s exports no DllGetClassObject\n", TAVRO_MODULE);
        return 1;
    }
    for (const CLSID* clsid : {&CLSID_Help, &CLSID_SMSMail}) {
        IClassFactory* factory = nullptr;
        const HRESULT hr = getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (hr != S_OK || !factory) {
            std::fprintf(stderr, "tavro_consumer: no class factory (0x%08X)\n", static_cast<unsigned>(hr));
            return 1;
        }
        factory->Release();
    }
    std::printf("tavro_consumer: %s gives the class factories of Help and SMSMail\n", TAVRO_MODULE);
    return 0;
}
