// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tavro::panel {

// One resource of a module file's resource section (tavro/resources.h).
struct ModuleResource {
    QString type, name;
    QByteArray data;
};

// The resources of a module file, read from its ELF section headers without loading it. Null
// and the reason, naming the file, when it is no ELF file or has no readable resources.
std::optional<std::vector<ModuleResource>> readModuleResources(const QString& file, QString* problem);

// A readable account of the resources: the type library text, the interface lists, the
// version information and the bitmaps.
QString describeModuleResources(const std::vector<ModuleResource>& resources);

}  // namespace tavro::panel
