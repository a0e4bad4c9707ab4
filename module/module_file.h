// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

namespace tavro::module {

// The absolute path of the file this code was loaded from: the module, when it runs as one.
// Empty when the loader cannot tell.
QString moduleFilePath();

}  // namespace tavro::module
