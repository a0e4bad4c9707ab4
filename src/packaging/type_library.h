// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/packaging/type_description.h"

#include <QByteArray>

namespace tavro::packaging {

// The type library as ODL text, made from the description: the library's attributes, the
// import of the OLE Automation library, the interfaces with their members by dispatch id,
// the earlier SMSMail interface as an alias, and the two control classes.
QByteArray typeLibraryText(const LibraryDescription& library);

}  // namespace tavro::packaging
