// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/type_description.h"

#include <QByteArray>

namespace tavro::packaging {

// The version information in the VS_VERSIONINFO layout: the fixed file and product version,
// one string table for the description's language and code page, and the translation entry.
QByteArray versionInfo(const LibraryDescription& library);

}  // namespace tavro::packaging
