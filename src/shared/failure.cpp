// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/failure.h"

namespace tavro {

// Composes the what() text once, at construction. It reads number_ and description_, not the
// moved-from parameter, so what_ must stay declared after them.
Failure::Failure(std::int32_t number, QString description, QString source, LogArea area)
    : number_(number), description_(std::move(description)), source_(std::move(source)), area_(area),
      what_(QStringLiteral("%1: %2").arg(number_).arg(description_).toStdString())
{
}

Failure objectNotSet(const QString& name)
{
    const QString text = QStringLiteral("Object variable not set");
    // An empty name leaves out the colon too.
    return Failure(ObjectNotSet, name.isEmpty() ? text : text + QStringLiteral(": ") + name);
}

}  // namespace tavro
