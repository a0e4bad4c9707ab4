#pragma once

#include "src/shared/hmi_services.h"

#include <QString>

#include <functional>

namespace tavro::hmi {

// The HMI installation is a folder. Names inside it come from Windows panels: they may use
// "\" or "/", and a name that does not exist exactly is matched name by name without regard to
// letter case. Nothing resolves outside the folder: absolute names, drive letters and ".." are
// refused, because help paths are built from HMI values.
class Installation {
public:
    explicit Installation(QString root);
    const QString& root() const { return root_; }
    // Throws a Failure (76, path not found) for a name that would leave the installation.
    QString resolve(const QString& relativeName) const;

private:
    QString root_;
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
