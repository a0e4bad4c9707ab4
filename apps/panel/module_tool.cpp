#include "apps/panel/module_tool.h"

#include "apps/panel/module_resources_reader.h"
#include "platform/registry/registry_file.h"
#include "tavro/com.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstdio>

namespace tavro::panel {

namespace {

int registration(const QString& file, bool add)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "tavro-panel: cannot load the module %s: %s\n", path.toLocal8Bit().constData(), dlerror());
        return ExitFailure;
    }
    const char* name = add ? "DllRegisterServer" : "DllUnregisterServer";
    auto entry = reinterpret_cast<com::DllRegisterServerFunction>(dlsym(handle, name));
    if (!entry) {
        std::fprintf(stderr, "tavro-panel: %s has no %s\n", path.toLocal8Bit().constData(), name);
        return ExitFailure;
    }
    const com::HRESULT status = entry();
    const QString registry = registry::registrationPath();
    if (com::FAILED(status)) {
        std::fprintf(stderr, "tavro-panel: %s failed with 0x%08X for %s\n", name, static_cast<unsigned>(status),
                     registry.toLocal8Bit().constData());
        return ExitFailure;
    }
    std::printf("%s %s in %s\n", add ? "registered" : "unregistered", path.toLocal8Bit().constData(),
                registry.toLocal8Bit().constData());
    // The module stays loaded until the process ends, as COM leaves it.
    return ExitDone;
}

}  // namespace

QString defaultModuleFile()
{
    const QFileInfo program(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    const QFileInfo installed(program.dir().filePath(QStringLiteral(TAVRO_INSTALLED_MODULE)));
    if (installed.isFile())
        return installed.canonicalFilePath();
    return QStringLiteral(TAVRO_MODULE_FILE);
}

int runModuleAction(const HostOptions& options)
{
    switch (options.moduleAction) {
    case HostOptions::ModuleAction::Register:
    case HostOptions::ModuleAction::Unregister:
        return registration(options.module.isEmpty() ? defaultModuleFile() : options.module,
                            options.moduleAction == HostOptions::ModuleAction::Register);
    case HostOptions::ModuleAction::Info: {
        QString problem;
        const auto resources = readModuleResources(options.moduleInfoFile, &problem);
        if (!resources) {
            std::fprintf(stderr, "tavro-panel: %s\n", problem.toLocal8Bit().constData());
            return ExitFailure;
        }
        std::fputs(describeModuleResources(*resources).toUtf8().constData(), stdout);
        return ExitDone;
    }
    case HostOptions::ModuleAction::None: break;
    }
    return ExitDone;
}

}  // namespace tavro::panel
