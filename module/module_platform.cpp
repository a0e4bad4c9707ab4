// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "module/module_platform.h"

#include "platform/db/file_database_engine.h"
#include "module/host_call.h"
#include "src/shared/failure.h"

#include <QApplication>

namespace tavro::module {

namespace {

std::function<void(const QString&)> operatorScreen(const SiteAccess& site)
{
    // A host without an operator answers "MessageBoxes" false: its messages are only recorded.
    if (!site.ambientBoolean("MessageBoxes").value_or(true))
        return nullptr;
    return [](const QString& text) {
        const HostCall calling;
        qt::showMessageBox(text);
    };
}

QString requireApplication(QString moduleFile)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Failure(CannotCreateObject, QStringLiteral("the controls need a QApplication on the host's thread"));
    return moduleFile;
}

}  // namespace

float panelWidthPixels(int resolution) { return static_cast<float>(resolution >= 800 ? resolution : 1280); }

ModulePlatform::ModulePlatform(const SiteAccess& site, QString moduleFile)
    : moduleFile_(requireApplication(std::move(moduleFile))), messages_(operatorScreen(site)), system_(moduleFile_),
      screen_([this] { return panelWidthPixels(module_ ? module_->global.Aufloesung : 0); })
{
}

ModuleServices ModulePlatform::services(const SiteAccess& site)
{
    // The HMI's services come from the site on first use, as the controls ask for them.
    ModuleServices s;
    const SiteAccess* access = &site;
    s.createVariables = [access] { return access->variables(); };
    s.createApplication = [access] { return access->application(); };
    s.createErrorSink = [access] { return access->errorSink(); };
    s.createProjectTexts = [access] { return access->projectTexts(); };
    // Databases are read from inside the installation only.
    s.createDatabaseEngine = [this] {
        return std::make_unique<db::FileDatabaseEngine>(
            imports_, [this] { return module_ ? module_->installationFolder() : QString(); });
    };
    s.messages = &messages_;
    s.screen = &screen_;
    system_.fill(s);
    return s;
}

}  // namespace tavro::module
