// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "src/shared/value.h"

#include <QJsonValue>

#include <optional>

namespace tavro::hmi {

// A process value written in JSON, as the variables file, a scenario's "set" and the broker's
// payloads write them: true and false are booleans, a number is an integer when it is whole
// (Value::number) and a double otherwise, a string is a text and null the null value. Arrays,
// objects and a missing value are no process value: nothing.
std::optional<Value> valueFromJson(const QJsonValue& json);

}  // namespace tavro::hmi
