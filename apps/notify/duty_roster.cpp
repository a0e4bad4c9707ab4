// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "apps/notify/duty_roster.h"

#include <QDateTime>

namespace tavro::notify {

namespace {

// Whether a span from a time of day to another, starting on `start`, holds at the local date
// and minute; one that ends at or before its start runs into the next day.
bool holds(int fromMinute, int toMinute, bool startsOn, bool startedTheDayBefore, int minute)
{
    if (fromMinute < toMinute)
        return startsOn && minute >= fromMinute && minute < toMinute;
    return (startsOn && minute >= fromMinute) || (startedTheDayBefore && minute < toMinute);
}

bool onDay(std::uint8_t days, const QDate& date) { return (days >> (date.dayOfWeek() - 1)) & 1; }

void addEach(QStringList& to, const QStringList& from)
{
    for (const QString& r : from)
        if (!to.contains(r))
            to << r;
}

}  // namespace

QStringList DutyRoster::onDuty(bool mail, std::int64_t utcMs, const QTimeZone& zone) const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMs, zone);
    const QDate today = local.date();
    const QDate yesterday = today.addDays(-1);
    const int minute = local.time().hour() * 60 + local.time().minute();

    QStringList out;
    bool excepted = false;
    for (const DutyException& e : exceptions) {
        if (holds(e.fromMinute, e.toMinute, e.date == today, e.date == yesterday, minute)) {
            excepted = true;
            addEach(out, mail ? e.mail : e.sms);
        }
    }
    if (excepted)
        return out;
    for (const DutyShift& s : shifts)
        if (holds(s.fromMinute, s.toMinute, onDay(s.days, today), onDay(s.days, yesterday), minute))
            addEach(out, mail ? s.mail : s.sms);
    return out;
}

}  // namespace tavro::notify
