// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "platform/registry/installation_names.h"
#include "src/shared/hmi_services.h"

#include <QString>

#include <functional>
#include <memory>

namespace tavro::hmi {

// The HMI installation is a folder; its names resolve as any host's application service
// resolves them (registry::resolveInstallationName: Windows names, any letter case, nothing
// outside the folder, because help paths are built from HMI values).
class Installation {
public:
    explicit Installation(QString root);
    const QString& root() const { return root_; }
    // Throws a Failure (76, path not found) for a name that would leave the installation.
    QString resolve(const QString& relativeName) const;
    // From now on each folder is listed once, for a reader of the whole installation that
    // changes nothing in it while it reads.
    void keepFolderListings() { listings_ = std::make_shared<registry::FolderListings>(); }

private:
    QString root_;
    std::shared_ptr<registry::FolderListings> listings_;
};

// The application service over an installation; the key operation goes to the host.
class InstallationApplicationService : public ApplicationService {
public:
    InstallationApplicationService(const Installation& installation, std::function<void(std::int32_t)> keyOperation);
    QString path(const QString& relativeName) override;
    void keyOperation(std::int32_t code) override;

private:
    const Installation& installation_;
    std::function<void(std::int32_t)> keyOperation_;
};

}  // namespace tavro::hmi
