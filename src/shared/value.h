// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace tavro {

// What the HMI and the database hand back: empty, null, boolean, number or text, with the
// conversions the callers use.
class Value {
public:
    struct EmptyTag {};
    struct NullTag {};

    Value() = default;
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<long long>(i)) {}
    Value(long long i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(const QString& s) : data_(s) {}
    Value(const char* s) : data_(QString::fromUtf8(s)) {}
    static Value null()
    {
        Value v;
        v.data_ = NullTag{};
        return v;
    }
    // A number as a file or a query gives it: a whole number that 64 bits hold exactly is an
    // integer, any other number (a fraction, one beyond 64 bits, infinity) a double.
    static Value number(double d);

    bool isEmpty() const { return std::holds_alternative<EmptyTag>(data_); }
    bool isNull() const { return std::holds_alternative<NullTag>(data_); }
    bool isBoolean() const { return std::holds_alternative<bool>(data_); }
    bool isInteger() const { return std::holds_alternative<long long>(data_); }
    bool isDouble() const { return std::holds_alternative<double>(data_); }
    bool isNumber() const { return isInteger() || isDouble() || isBoolean(); }
    bool isText() const { return std::holds_alternative<QString>(data_); }

    // 16-bit integer: halves to even; overflow is failure 6, a text that is no number 13,
    // null 94, empty 0.
    std::int16_t toInt16() const;
    std::int32_t toInt32() const;
    double toDouble() const;
    // Boolean: a number is true when not 0; "True"/"False" in any case or a numeric text.
    bool toBool() const;
    // Text: numbers as decimal digits, booleans as "True"/"False", empty as "", null is 94.
    QString toText() const;
    // The comparison callers write as "value > 999": empty counts as 0, null is never greater.
    bool isGreaterThan(double number) const;

    bool operator==(const Value& other) const { return data_ == other.data_; }

    // A readable form for logs and dumps (never fails).
    QString describe() const;

private:
    friend bool operator==(const EmptyTag&, const EmptyTag&) { return true; }
    friend bool operator==(const NullTag&, const NullTag&) { return true; }
    std::variant<EmptyTag, NullTag, bool, long long, double, QString> data_;
};

}  // namespace tavro
