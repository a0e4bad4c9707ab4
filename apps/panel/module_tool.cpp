// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/module_tool.h"
#include "apps/panel/program_output.h"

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

// Loads the module, calls one of its two entry points and reports the outcome. Both messages name
// the registration file, so the user sees which registry was concerned.
int registration(const QString& file, bool add)
{
    com::LoadedModule module;
    std::string problem;
    if (com::FAILED(com::loadModule(QFile::encodeName(file).toStdString(), &module, &problem))) {
        report(QString::fromLocal8Bit(problem));
        return ExitFailure;
    }
    // Used for the failure message only; the call itself goes through the module object.
    const char* name = add ? "DllRegisterServer" : "DllUnregisterServer";
    const com::HRESULT status = add ? module.registerServer() : module.unregisterServer();
    const std::string registry = com::registrationFile();
    if (com::FAILED(status)) {
        // The cast to unsigned keeps a failure status, which is negative as a signed number, from
        // printing with a minus sign: it shows as eight digits such as 80004005.
        report(QStringLiteral("%1 failed with 0x%2 for %3")
                   .arg(QLatin1String(name), QString::number(static_cast<unsigned>(status), 16).toUpper().rightJustified(8, u'0'),
                        QString::fromLocal8Bit(registry)));
        return ExitFailure;
    }
    print(QStringLiteral("%1 %2 in %3")
              .arg(add ? QStringLiteral("registered") : QStringLiteral("unregistered"), QString::fromLocal8Bit(module.file),
                   QString::fromLocal8Bit(registry)));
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
        // Both actions share this call, and the second argument tells them apart. An explicit
        // module file wins over the default one.
        return registration(options.module.isEmpty() ? defaultModuleFile() : options.module,
                            options.moduleAction == HostOptions::ModuleAction::Register);
    case HostOptions::ModuleAction::Info: {
        QString problem;
        const auto resources = readModuleResources(options.moduleInfoFile, &problem);
        if (!resources) {
            report(problem);
            return ExitFailure;
        }
        // The text already ends in a newline and fputs adds none; a module with no resources
        // prints nothing. The temporary UTF-8 array lives until fputs returns.
        std::fputs(describeModuleResources(*resources).toUtf8().constData(), stdout);
        return ExitDone;
    }
    // With no action requested there is nothing to do, which counts as success.
    case HostOptions::ModuleAction::None: break;
    }
    return ExitDone;
}

}  // namespace tavro::panel
