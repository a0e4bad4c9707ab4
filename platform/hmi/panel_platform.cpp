#include "tavro/hmi/panel_platform.h"

#include "tavro/shared/failure.h"
#include "tavro/hmi/project_texts.h"

#include <QDir>
#include <QFileInfo>

namespace tavro::hmi {

namespace {

QString existingFolder(const QString& root)
{
    const QFileInfo info(root);
    if (!info.isDir())
        throw Failure(PathNotFound, QStringLiteral("installation folder not found: %1").arg(root),
                      QStringLiteral("Tavro.Panel"));
    return info.absoluteFilePath();
}

}  // namespace

PanelPlatform::PanelPlatform(const QString& root, const void* addressInModule)
    : installation(existingFolder(root)), moduleFile(addressInModule)
{
    const QString seed = QDir(installation.root()).filePath(QStringLiteral("variables.json"));
    if (QFileInfo::exists(seed))
        variables.loadJson(seed);
}

QString PanelPlatform::projectFilePath(const QString& panelPath) const
{
    return projectFile.isEmpty() ? projectFileInInstallation(installation, panelPath) : projectFile;
}

ModuleServices PanelPlatform::moduleServices(std::function<std::unique_ptr<DatabaseEngine>()> databaseEngine,
                                             MessageBoxService& messages, ScreenMetrics& screen)
{
    engineFactory_ = std::move(databaseEngine);
    ModuleServices s;
    s.createVariables = [this]() -> std::unique_ptr<VariableService> {
        if (broker)
            return std::make_unique<BrokerVariableService>(*broker, variables);
        return std::make_unique<StoreVariableService>(variables);
    };
    s.createApplication = [this] {
        return std::make_unique<InstallationApplicationService>(installation, [this](std::int32_t code) {
            keyOperations.push_back(code);
            if (onKeyOperation)
                onKeyOperation(code);
        });
    };
    s.createErrorSink = [this] { return std::make_unique<LoggingErrorSink>(errors); };
    s.createDatabaseEngine = engineFactory_;
    s.createProjectTexts = [this]() -> std::unique_ptr<ProjectTexts> {
        if (!projectEngine_)
            projectEngine_ = engineFactory_();
        return std::make_unique<DatabaseProjectTexts>(
            *projectEngine_, [this](const QString& panelPath) { return projectFilePath(panelPath); });
    };
    s.messages = &messages;
    s.pictures = &pictures;
    s.files = &files;
    s.moduleFile = &moduleFile;
    s.profiles = &profiles;
    s.screen = &screen;
    return s;
}

}  // namespace tavro::hmi
