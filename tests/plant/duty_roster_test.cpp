// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

// Who is on duty: weekdays and times of day in the plant's time zone, shifts over midnight,
// dated exceptions, and the days daylight saving time begins and ends.
#include "apps/notify/duty_roster.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace tavro::testing {
namespace {

using namespace tavro::notify;

// Each row of a table gives an instant in UTC, a choice of mail or SMS and the addresses expected
// on duty then. The one test body builds the roster afresh, asks it for that instant in
// Europe/Berlin and compares the joined answer with the row. The rows lie around the edges: the
// minutes where shifts begin and end, midnight, the skipped and the repeated hour, and the dated
// exceptions.
constexpr std::uint8_t weekdays = 0b0011111;  // Mon ... Fri
// Bit 0 is Monday and bit 6 Sunday, so 0b0011111 covers Monday to Friday.
constexpr std::uint8_t sunday = 0b1000000;

DutyRoster plantRoster()
{
    DutyRoster r;
    // Minutes since local midnight, the end excluded: 360 to 840 takes in 06:00 but no longer
    // 14:00.
    r.shifts.push_back(
        DutyShift{weekdays, 6 * 60, 14 * 60, {QStringLiteral("early@plant.test")}, {QStringLiteral("+491")}});
    // An end before the start, 1320 to 360, runs over midnight and belongs to the day it starts
    // on: Friday's covers Saturday 01:00.
    r.shifts.push_back(
        DutyShift{weekdays, 22 * 60, 6 * 60, {QStringLiteral("night@plant.test")}, {QStringLiteral("+492")}});
    r.shifts.push_back(DutyShift{sunday, 2 * 60, 3 * 60, {QStringLiteral("sunday@plant.test")}, {}});
    // 0 to 1440 is the whole local day, 23:00 included, when the night shift would have begun.
    r.exceptions.push_back(DutyException{QDate(2025, 12, 24), 0, 1440, {QStringLiteral("holiday@plant.test")}, {}});
    r.exceptions.push_back(DutyException{QDate(2025, 12, 25), 0, 1440, {}, {}});
    return r;
}

struct DutyCase {
    const char* what;
    const char* utc;  // the instant, ISO 8601 in UTC
    bool mail;
    const char* onDuty;  // comma-separated, empty for nobody
};

class Duty : public ::testing::TestWithParam<DutyCase> {};

TEST_P(Duty, isWhoTheRosterNamesAtThatLocalTime)
{
    const DutyCase& c = GetParam();
    // The Z at the end of each instant makes Qt read it as UTC, whatever zone the machine is in.
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate);
    ASSERT_TRUE(at.isValid()) << c.utc;
    const QStringList found =
        plantRoster().onDuty(c.mail, at.toMSecsSinceEpoch(), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    // An empty list joins to an empty string, which is how a row expects nobody.
    EXPECT_EQ(found.join(u','), QString::fromLatin1(c.onDuty)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rosters, Duty,
    ::testing::Values(
        DutyCase{"Tuesday 06:00 CET begins the early shift", "2025-03-04T05:00:00Z", true, "early@plant.test"},
        DutyCase{"Tuesday 05:59 is still Monday's night shift", "2025-03-04T04:59:00Z", true, "night@plant.test"},
        DutyCase{"the SMS list of the same shift", "2025-03-04T04:59:00Z", false, "+492"},
        DutyCase{"Tuesday 14:00 ends the early shift", "2025-03-04T13:00:00Z", true, ""},
        DutyCase{"Monday 05:59: Sunday has no night shift", "2025-03-03T04:59:00Z", true, ""},
        DutyCase{"23:30 UTC on Monday is 00:30 on Tuesday in Berlin", "2025-03-03T23:30:00Z", true, "night@plant.test"},
        DutyCase{"Saturday 01:00 belongs to Friday's night shift", "2025-03-08T00:00:00Z", true, "night@plant.test"},
        DutyCase{"a Sunday's 02:30 CEST", "2025-10-19T00:30:00Z", true, "sunday@plant.test"},
        DutyCase{"01:59 CET on the day summer time begins", "2025-03-30T00:59:00Z", true, ""},
        DutyCase{"the hour after 01:59 is 03:00 CEST: 02:00 to 03:00 never comes", "2025-03-30T01:00:00Z", true, ""},
        DutyCase{"02:30 CEST on the day summer time ends", "2025-10-26T00:30:00Z", true, "sunday@plant.test"},
        DutyCase{"02:30 CET, the same wall time an hour later", "2025-10-26T01:30:00Z", true, "sunday@plant.test"},
        DutyCase{"03:00 CET ends it", "2025-10-26T02:00:00Z", true, ""},
        DutyCase{"an exception replaces the early shift", "2025-12-24T09:00:00Z", true, "holiday@plant.test"},
        DutyCase{"and the night shift that starts in it", "2025-12-24T22:00:00Z", true, "holiday@plant.test"},
        DutyCase{"an exception naming nobody is a day off", "2025-12-25T04:00:00Z", true, ""},
        DutyCase{"the day after it the shifts hold again", "2025-12-26T05:00:00Z", true, "early@plant.test"}));

}  // namespace
}  // namespace tavro::testing
