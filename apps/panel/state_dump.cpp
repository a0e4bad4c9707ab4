// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/panel/state_dump.h"

namespace tavro::panel {

// Turns panel values and the platform's records into JSON. dumpPanel walks the control's reads and
// writes, the key operations and the error reports in their stored order, passes each written
// value through toJson, and adds the results to the object it was given.
QJsonValue toJson(const Value& v)
{
    // Empty and null both become JSON null, so the dump does not tell them apart.
    if (v.isEmpty() || v.isNull())
        return QJsonValue();
    if (v.isBoolean())
        return v.toBool();
    if (v.isText())
        return v.toText();
    // Whatever is left is written as a number: Value(1033) gives 1033.
    return v.toDouble();
}

QJsonObject dumpPanel(QJsonObject control, const hmi::PanelPlatform& platform)
{
    QJsonArray reads, writes, keyOperations, errors;
    for (const QString& name : platform.variables.controlReads())
        reads.append(name);
    for (const auto& write : platform.variables.controlWrites())
        writes.append(QJsonObject{{"name", write.name}, {"value", toJson(write.value)}});
    for (std::int32_t code : platform.keyOperations)
        keyOperations.append(code);
    for (const auto& r : platform.errors.reports())
        errors.append(QJsonObject{{"number", r.number},
                                  {"description", r.description},
                                  {"source", r.source},
                                  {"procedure", r.procedure},
                                  {"first", r.first}});
    // insert replaces a key of the same name, so "hmi" and "errors" in the control's part would be
    // overwritten.
    control.insert("hmi", QJsonObject{{"reads", reads}, {"writes", writes}, {"keyOperations", keyOperations}});
    control.insert("errors", errors);
    return control;
}

}  // namespace tavro::panel
