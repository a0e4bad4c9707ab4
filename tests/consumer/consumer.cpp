// Uses the installed public header and loads the installed module, as a host of its own does.
#include <tavro/key_operation.h>

#include <dlfcn.h>

#include <cstdio>

int main()
{
    static_assert(static_cast<int>(tavro::KeyOperation::ExitKey) == 1111);
    void* module = dlopen(TAVRO_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "tavro_consumer: cannot load %s: %s\n", TAVRO_MODULE, dlerror());
        return 1;
    }
    std::printf("tavro_consumer: loaded %s\n", TAVRO_MODULE);
    dlclose(module);
    return 0;
}
