// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QDate>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <vector>

namespace tavro::notify {

// Who is on duty when, by the plant's wall clock. A shift holds on some weekdays from a time of
// day to another (minutes after midnight; a shift that ends at or before its start runs over
// midnight and belongs to the day it starts on). A dated exception replaces the shifts while it
// holds: whoever it names is on duty then, and nobody else (an exception naming nobody is a
// day off). The times are local to the plant's time zone, so a shift from 06:00 stays at 06:00
// across a change of daylight saving time; a wall time that a change skips never comes, and
// one that it repeats holds both times.
struct DutyShift {
    std::uint8_t days = 0;  // bit d-1 for Qt's day of week d (1 Monday ... 7 Sunday)
    int fromMinute = 0;  // 0 ... 1439
    int toMinute = 1440;  // 1 ... 1440
    QStringList mail, sms;
};

struct DutyException {
    QDate date;
    int fromMinute = 0;
    int toMinute = 1440;
    QStringList mail, sms;
};

struct DutyRoster {
    std::vector<DutyShift> shifts;
    std::vector<DutyException> exceptions;

    // The mail addresses or phone numbers on duty at an instant, in the order the roster names
    // them, each once.
    QStringList onDuty(bool mail, std::int64_t utcMs, const QTimeZone& zone) const;
};

}  // namespace tavro::notify
