// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/in_process_module.h"

namespace tavro::module {

// Builds a Module whose services come from the given platform, database engine factory, message
// service and screen. The factories hold the platform by reference and the other two are kept as
// pointers, so all three must outlive the module.
std::unique_ptr<Module> makeInProcessModule(hmi::PanelPlatform& platform,
                                            std::function<std::unique_ptr<DatabaseEngine>()> databaseEngine,
                                            MessageBoxService& messages, ScreenMetrics& screen)
{
    // This must come before the std::move below, which may leave databaseEngine empty.
    platform.useDatabaseEngine(databaseEngine);
    ModuleServices s;
    s.createVariables = [&platform] { return platform.createVariables(); };
    s.createApplication = [&platform] { return platform.createApplication(); };
    s.createErrorSink = [&platform] { return platform.createErrorSink(); };
    s.createDatabaseEngine = std::move(databaseEngine);
    s.createProjectTexts = [&platform] { return platform.createProjectTexts(); };
    s.messages = &messages;
    s.screen = &screen;
    platform.system.fill(s);
    return std::make_unique<Module>(std::move(s));
}

}  // namespace tavro::module
