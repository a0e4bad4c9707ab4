// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "tavro/com.h"
#include "src/packaging/type_description.h"

#include <QString>

#include <optional>
#include <vector>

namespace tavro::packaging {

using namespace tavro::com;

// One entry the module registers: a value of a key of the class registry, or (without a
// value) a key that only has to exist, such as the control marker.
struct RegistrationEntry {
    QString key;
    QString name;  // "" is the key's default value
    std::optional<QString> value;
};

// Everything registration writes for the module at that absolute path, from the description:
// per class its class id with the module as in-process server and its threading model, the
// ProgID both ways, the control marker, the miscellaneous status, the toolbox bitmap and the
// type library with its version; each interface with the type library marshaller; the type
// library itself.
std::vector<RegistrationEntry> registrationEntries(const LibraryDescription& library, const QString& modulePath);

}  // namespace tavro::packaging
