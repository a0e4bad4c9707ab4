// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/installation.h"

#include "platform/registry/installation_names.h"
#include "src/shared/failure.h"

#include <QDir>

namespace tavro::hmi {

// Anchors an installation at an absolute root and turns relative names into paths through it,
// throwing with the reason when a name does not resolve; the application service forwards names
// here and key codes to the host's callback.
Installation::Installation(QString root) : root_(QDir(root).absolutePath()) {}

QString Installation::resolve(const QString& relativeName) const
{
    QString why;
    // listings_ is null until keepFolderListings is called.
    const auto path = registry::resolveInstallationName(root_, relativeName, &why, listings_.get());
    if (!path)
        throw Failure(PathNotFound, QStringLiteral("Path not found: '%1' %2").arg(relativeName, why),
                      QStringLiteral("Tavro.Installation"), lcHmi);
    return *path;
}

// The installation is held by reference and must outlive the service.
InstallationApplicationService::InstallationApplicationService(const Installation& installation,
                                                               std::function<void(std::int32_t)> keyOperation)
    : installation_(installation), keyOperation_(std::move(keyOperation))
{
}

QString InstallationApplicationService::path(const QString& relativeName)
{
    return installation_.resolve(relativeName);
}

void InstallationApplicationService::keyOperation(std::int32_t code)
{
    // Calling an empty std::function would throw, so without a callback the code is dropped.
    if (keyOperation_)
        keyOperation_(code);
}

}  // namespace tavro::hmi
