// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/layout.h"

namespace tavro {

// The children of both controls as they stand at design time, in their creation order, in
// twips on the design screen of 1280 x 1024 pixels.
ControlLayout helpLayout();
ControlLayout smsmailLayout();

}  // namespace tavro
