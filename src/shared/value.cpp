// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/value.h"

#include "src/shared/failure.h"
#include "src/shared/int16.h"

#include <QLocale>

#include <cmath>

namespace tavro {

namespace {

Failure typeMismatch(const QString& what)
{
    return Failure(TypeMismatch, QStringLiteral("Type mismatch: '%1'").arg(what));
}

Failure invalidUseOfNull() { return Failure(InvalidUseOfNull, QStringLiteral("Invalid use of Null")); }

// A text is a number when it parses as one after blanks around it are removed.
bool parseNumber(const QString& text, double& out)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok)
        out = d;
    return ok;
}

}  // namespace

// Finiteness is tested first and the upper bound is exclusive, because casting a double outside
// the range of long long is undefined. 3.0 becomes the integer 3, while 2.5 and 2^63 stay doubles.
Value Value::number(double d)
{
    // -2^63 and 2^63 are exact as doubles; every whole double between them converts exactly.
    if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return Value(static_cast<long long>(d));
    return Value(d);
}

double Value::toDouble() const
{
    if (isEmpty())
        return 0.0;
    if (isNull())
        throw invalidUseOfNull();
    if (auto b = std::get_if<bool>(&data_))
        return *b ? -1.0 : 0.0;
    if (auto i = std::get_if<long long>(&data_))
        return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&data_))
        return *d;
    double parsed = 0.0;
    const QString& s = std::get<QString>(data_);
    if (!parseNumber(s, parsed))
        throw typeMismatch(s);
    return parsed;
}

std::int16_t Value::toInt16() const
{
    if (auto i = std::get_if<long long>(&data_))
        return checkedInt16(*i);
    return roundToInt16(toDouble());
}

std::int32_t Value::toInt32() const
{
    // Rounded before the range test: 2147483647.4 passes as 2147483647, 2147483647.5 rounds up and
    // overflows.
    const double d = std::nearbyint(toDouble());
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0)
        throw Failure(Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int32_t>(d);
}

bool Value::toBool() const
{
    if (auto b = std::get_if<bool>(&data_))
        return *b;
    if (auto s = std::get_if<QString>(&data_)) {
        const QString t = s->trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Text other than True or False has to parse as a number: "0" is false, "2" is true, "abc" is
    // a type mismatch.
    return toDouble() != 0.0;
}

QString Value::toText() const
{
    if (isEmpty())
        return {};
    if (isNull())
        throw invalidUseOfNull();
    if (auto b = std::get_if<bool>(&data_))
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    if (auto i = std::get_if<long long>(&data_))
        return QString::number(*i);
    if (auto d = std::get_if<double>(&data_))
        return QLocale::c().toString(*d, 'g', QLocale::FloatingPointShortest);
    return std::get<QString>(data_);
}

bool Value::isGreaterThan(double number) const
{
    if (isNull())
        return false;
    // True counts as -1 here, so it is not greater than 0.
    return toDouble() > number;
}

QString Value::describe() const
{
    if (isEmpty())
        return QStringLiteral("<empty>");
    if (isNull())
        return QStringLiteral("<null>");
    return toText();
}

}  // namespace tavro
