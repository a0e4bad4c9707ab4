// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/module_tool.h"

#include "apps/panel/module_resources_reader.h"
#include "platform/hmi/program_files.h"
#include "tavro/class_registry.h"
#include "tavro/loaded_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace tavro::panel {

namespace {

int registration(const QString& file, bool add)
{
    com::LoadedModule module;
    std::string problem;
    if (com::FAILED(com::loadModule(QFile::encodeName(file).toStdString(), &module, &problem))) {
        std::fprintf(stderr, "tavro-panel: %s\n", problem.c_str());
        return ExitFailure;
    }
    const char* name = add ? "DllRegisterServer" : "DllUnregisterServer";
    const com::HRESULT status = add ? module.registerServer() : module.unregisterServer();
    const std::string registry = com::registrationFile();
    if (com::FAILED(status)) {
        std::fprintf(stderr, "tavro-panel: %s failed with 0x%08X for %s\n", name, static_cast<unsigned>(status),
                     registry.c_str());
        return ExitFailure;
    }
    std::printf("%s %s in %s\n", add ? "registered" : "unregistered", module.file.c_str(), registry.c_str());
    return ExitDone;
}

}  // namespace

QString defaultModuleFile()
{
    return hmi::shippedFile(QStringLiteral(TAVRO_INSTALLED_MODULE), QStringLiteral(TAVRO_MODULE_FILE));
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
