// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/database.h"

namespace tavro {

// Opens a database of the installation whose name `HoleDateiNamen` has resolved. A missing file
// resolves to the empty path, and the engine can then only say that it was given no name; the
// failure (the engine's number and source) names the installation's file instead.
std::shared_ptr<Database> openInstallationDatabase(Workspace& workspace, const QString& resolvedPath,
                                                   const QString& installationName);

}  // namespace tavro
