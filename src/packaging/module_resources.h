// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/type_description.h"

#include <QByteArray>

namespace tavro::packaging {

// The contents of the module's resource section (see tavro/resources.h), made from the
// description: the type library, the two toolbox bitmaps, the version information and the
// four lists of interface identifiers.
QByteArray moduleResources(const LibraryDescription& library);

}  // namespace tavro::packaging
