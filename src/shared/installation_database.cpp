// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/installation_database.h"

#include "src/shared/failure.h"

namespace tavro {

// Hands a resolved path straight to the workspace, whose failures then pass unchanged; only an
// empty path goes through the catch that replaces the text.
std::shared_ptr<Database> openInstallationDatabase(Workspace& workspace, const QString& resolvedPath,
                                                   const QString& installationName)
{
    if (!resolvedPath.isEmpty())
        return workspace.OpenDatabase(resolvedPath);
    // The empty path is still passed on, because the number, source and area of the new failure
    // come from the one thrown here.
    try {
        return workspace.OpenDatabase(resolvedPath);
    } catch (const Failure& f) {
        throw Failure(f.number(), QStringLiteral("cannot open: %1 (not in the installation)").arg(installationName),
                      f.source(), f.area());
    }
}

}  // namespace tavro
