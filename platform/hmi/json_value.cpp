#include "platform/hmi/json_value.h"

namespace tavro::hmi {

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
