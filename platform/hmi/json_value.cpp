// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "platform/hmi/json_value.h"

namespace tavro::hmi {

// Converts JSON scalars to process values by their JSON type; a JSON null yields a null Value,
// whereas arrays, objects and undefined yield an empty optional.
std::optional<Value> valueFromJson(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Bool: return Value(json.toBool());
    case QJsonValue::Double: return Value::number(json.toDouble());
    case QJsonValue::String: return Value(json.toString());
    case QJsonValue::Null: return Value::null();
    default: return std::nullopt;
    }
}

}  // namespace tavro::hmi
