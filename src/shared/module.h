// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/controls.h"
#include "src/shared/database.h"
#include "src/shared/hmi_services.h"
#include "src/shared/logging.h"
#include "src/shared/mglobal.h"
#include "src/shared/mservice.h"
#include "src/shared/os_services.h"

#include <functional>
#include <memory>

namespace tavro {

// What a platform hands the module: factories for the outside objects, which the module
// creates on first use, and the operating-system services, which it does not own.
struct ModuleServices {
    std::function<std::unique_ptr<VariableService>()> createVariables;
    std::function<std::unique_ptr<ApplicationService>()> createApplication;
    std::function<std::unique_ptr<ErrorSink>()> createErrorSink;
    std::function<std::unique_ptr<DatabaseEngine>()> createDatabaseEngine;
    // A new project text object for each use.
    std::function<std::unique_ptr<ProjectTexts>()> createProjectTexts;
    MessageBoxService* messages = nullptr;
    PictureLoader* pictures = nullptr;
    FileQuery* files = nullptr;
    ModuleFile* moduleFile = nullptr;
    ProfileReader* profiles = nullptr;
    ScreenMetrics* screen = nullptr;
};

// The state of one loaded module, shared by every control it creates: the outside objects,
// the error routine's sink and count, the scale factors and the INI line buffer.
class Module {
public:
    explicit Module(ModuleServices services);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The outside objects, created on first use and kept. Each throws a Failure when the
    // platform cannot create it.
    VariableService& variables();
    ApplicationService& application();
    // The folder of the HMI installation: the one the application service resolves "." into.
    // Files of the installation are read from inside it only, after symbolic links.
    QString installationFolder();
    DatabaseEngine& databaseEngine();
    std::unique_ptr<ProjectTexts> createProjectTexts();

    MessageBoxService& messages();
    // An operator message: logged as one line of the area, then shown.
    void showMessage(LogArea area, const QString& text);
    PictureLoader& pictures();
    FileQuery& files();
    ModuleFile& moduleFile();
    ProfileReader& profiles();
    ScreenMetrics& screen();
    std::unique_ptr<ErrorSink> createErrorSink();

    MGlobal global;
    MService ini;

private:
    ModuleServices services_;
    std::unique_ptr<VariableService> variables_;
    std::unique_ptr<ApplicationService> application_;
    std::unique_ptr<DatabaseEngine> databaseEngine_;
};

}  // namespace tavro
