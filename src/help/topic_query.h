// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

namespace tavro {

// The query that finds a fault's help text: the text records of one kind ("Alarm" or
// "Warning") joined to their definitions, for one machine type and one language (its two
// parameters, in that order). The first record with the fault's number is the topic's.
inline QString topicQuery(const QString& kind)
{
    return QStringLiteral("SELECT %1Text.*, %1Definition.* FROM %1Definition INNER JOIN %1Text "
                          "ON %1Definition.%1ID = %1Text.%1_ID "
                          "WHERE %1Definition.MachineType = ? AND %1Text.Language = ?")
        .arg(kind);
}

}  // namespace tavro
