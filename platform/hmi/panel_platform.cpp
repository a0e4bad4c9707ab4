// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/panel_platform.h"

#include "src/shared/failure.h"
#include "platform/hmi/project_texts.h"

#include <QDir>
#include <QFileInfo>

namespace tavro::hmi {

namespace {

// Checks the installation folder, seeds the variable store from it and makes the module's service
// objects on request. The services work on the platform's own members, such as the error log and
// the installation, so they share its state. The database engine is made by the first
// createProjectTexts call and reused by later ones, which is why useDatabaseEngine has to come
// first.
QString existingFolder(const QString& root)
{
    const QFileInfo info(root);
    if (!info.isDir())
        throw Failure(PathNotFound, QStringLiteral("installation folder not found: %1").arg(root),
                      QStringLiteral("Tavro.Panel"), lcHmi);
    return info.absoluteFilePath();
}

}  // namespace

// The folder is checked while installation is being initialised, so a missing one throws before
// any seed file is looked for.
PanelPlatform::PanelPlatform(const QString& root, const QString& moduleFile)
    : installation(existingFolder(root)), system(moduleFile)
{
    const QString seed = QDir(installation.root()).filePath(QStringLiteral("variables.json"));
    if (QFileInfo::exists(seed))
        variables.loadJson(seed, installation.root());
}

QString PanelPlatform::projectFilePath(const QString& panelPath) const
{
    return projectFile.isEmpty() ? projectFileInInstallation(installation, panelPath) : projectFile;
}

void PanelPlatform::useDatabaseEngine(std::function<std::unique_ptr<DatabaseEngine>()> databaseEngine)
{
    engineFactory_ = std::move(databaseEngine);
    // Dropping the old engine makes the next createProjectTexts call the new factory.
    projectEngine_.reset();
}

std::unique_ptr<VariableService> PanelPlatform::createVariables()
{
    // The choice is made at each call: setting a broker later affects only services created after
    // that.
    if (broker)
        return std::make_unique<BrokerVariableService>(*broker, variables);
    return std::make_unique<StoreVariableService>(variables);
}

std::unique_ptr<ApplicationService> PanelPlatform::createApplication()
{
    return std::make_unique<InstallationApplicationService>(installation, [this](std::int32_t code) {
        // Recorded before the callback runs, so a handler already finds its code at the end of
        // keyOperations.
        keyOperations.push_back(code);
        if (onKeyOperation)
            onKeyOperation(code);
    });
}

std::unique_ptr<ErrorSink> PanelPlatform::createErrorSink() { return std::make_unique<LoggingErrorSink>(errors); }

std::unique_ptr<ProjectTexts> PanelPlatform::createProjectTexts()
{
    if (!projectEngine_) {
        if (!engineFactory_)
            throw Failure(CannotCreateObject, QStringLiteral("project texts: the panel has no database engine"),
                          QStringLiteral("Tavro.Panel"), lcHmi);
        projectEngine_ = engineFactory_();
    }
    // The lambda reads projectFile each time it is called, not when it is created here.
    return std::make_unique<DatabaseProjectTexts>(
        *projectEngine_, [this](const QString& panelPath) { return projectFilePath(panelPath); });
}

}  // namespace tavro::hmi
