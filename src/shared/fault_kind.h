// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <cstdint>

namespace tavro {

// What a fault code, as the HMI holds it, stands for: an alarm (1 to 9999), a warning (10001
// to 19999) or a material change (20001 to 29999), with its number within the kind. Any other
// code, 10000 and 20000 among them, has kind 0.
struct FaultKind {
    std::int16_t art = 0;  // 0 none, 1 alarm, 2 warning, 3 material change
    std::int16_t number = 0;  // the number within the kind
    // The kind's name, as the help folders and the text keys ("@Alarms.M1.7") spell it.
    QString name() const
    {
        static const char* const names[] = {"", "Alarms", "Warnings", "MaterialChange"};
        return QLatin1String(names[art]);
    }
    // The text key of the fault for a machine designation: "@Alarms." + designation + "." + number.
    QString textKey(const QString& designation) const
    {
        return u'@' + name() + u'.' + designation + u'.' + QString::number(number);
    }
};

inline FaultKind faultKindOf(std::int16_t code)
{
    for (std::int16_t art = 1; art <= 3; ++art) {
        const int base = 10000 * (art - 1);
        if (code > base && code <= base + 9999)
            return FaultKind{art, static_cast<std::int16_t>(code - base)};
    }
    return FaultKind{};
}

}  // namespace tavro
