// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/db/access_import_cache.h"
#include "platform/hmi/desktop_services.h"
#include "platform/qt/desktop.h"
#include "module/site_services.h"
#include "src/shared/module.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tavro::module {

// What the module is made of on this platform, for every control of one loaded module: the
// site's HMI services, the database engine for SQLite and Access files (all engines share one
// cache of Access imports), the operating-system services, operator messages, and the panel's
// display.
class ModulePlatform {
public:
    // moduleFile is the file the controls' code runs from; the controls take their name from
    // it, and the web engine plugin lies beside it. Throws a Failure when there is no
    // QApplication to place widgets in.
    ModulePlatform(const SiteAccess& site, QString moduleFile);
    ModulePlatform(const ModulePlatform&) = delete;
    ModulePlatform& operator=(const ModulePlatform&) = delete;

    // The services of a module over this site, which must outlive the module.
    ModuleServices services(const SiteAccess& site);
    // The module the services went into, once it exists: the display is as wide as the
    // resolution it works out.
    void attach(Module& module) { module_ = &module; }

    float twipsPerPixel() { return screen_.twipsPerPixelX(); }
    const QString& moduleFile() const { return moduleFile_; }
    // The operator messages shown so far, in order.
    const QStringList& messages() const { return messages_.texts(); }

private:
    QString moduleFile_;
    hmi::OperatorMessages messages_;
    std::shared_ptr<db::AccessImportCache> imports_ = std::make_shared<db::AccessImportCache>();
    hmi::OperatingSystemServices system_;
    qt::PanelScreen screen_;
    Module* module_ = nullptr;
};

// The panel's display width in pixels for a resolution the module worked out: 800 and wider
// as it is, else the design screen's 1280 (before the resolution is known, and for a
// resolution the module does not know).
float panelWidthPixels(int resolution);

}  // namespace tavro::module
