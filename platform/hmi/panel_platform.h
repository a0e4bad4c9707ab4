// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/database.h"
#include "platform/hmi/broker_variables.h"
#include "platform/hmi/desktop_services.h"
#include "platform/hmi/error_log.h"
#include "platform/hmi/installation.h"
#include "src/shared/module.h"
#include "platform/hmi/profile_reader.h"
#include "platform/hmi/variable_store.h"

#include <QString>

#include <functional>
#include <memory>

namespace tavro::hmi {

// Everything an HMI panel gives the module, over one installation folder: the variable store
// seeded from the installation's "variables.json", the application service, the error log, the
// project texts, the profile reader and the file services. The host adds what depends on its
// screen (message boxes and screen metrics) and the database engine.
class PanelPlatform {
public:
    // Throws a Failure naming the folder or the seed file when the installation is unusable.
    // moduleFile is the module the controls' code stands for when a tool or test runs it
    // in process; a host of the module itself passes none.
    explicit PanelPlatform(const QString& root, const QString& moduleFile = QString());

    Installation installation;
    VariableStore variables;
    // Set by a host on a broker: the module then reads and writes the panel's variables there,
    // and the store only records the control's writes.
    std::unique_ptr<BrokerVariables> broker;
    ErrorLog errors;
    OperatingSystemServices system;
    // The project file the notification control names, mapped into the installation unless a
    // file of its own is set.
    QString projectFile;
    // Where key operations go, after they are recorded.
    std::function<void(std::int32_t)> onKeyOperation;
    std::vector<std::int32_t> keyOperations;

    // The file behind the project file a control names: the set file, else the panel path
    // mapped into the installation. Throws a Failure for a path that cannot be mapped.
    QString projectFilePath(const QString& panelPath) const;

    // The database engine the project texts are read with, and the module's too.
    void useDatabaseEngine(std::function<std::unique_ptr<DatabaseEngine>()> databaseEngine);

    // The HMI runtime's services, one new object per call: over the broker when the host has
    // one, else over the store. The platform must outlive them.
    std::unique_ptr<VariableService> createVariables();
    std::unique_ptr<ApplicationService> createApplication();
    std::unique_ptr<ErrorSink> createErrorSink();
    // Needs the database engine.
    std::unique_ptr<ProjectTexts> createProjectTexts();

private:
    std::unique_ptr<DatabaseEngine> projectEngine_;
    std::function<std::unique_ptr<DatabaseEngine>()> engineFactory_;
};

}  // namespace tavro::hmi
