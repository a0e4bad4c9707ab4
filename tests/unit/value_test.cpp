// SPDX-FileCopyrightText: 2026-2027 The Tavro authors
// SPDX-License-Identifier: Apache-2.0

#include "src/shared/failure.h"
#include "src/shared/int16.h"
#include "tests/support/test_helpers.h"
#include "src/shared/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavro;
using tavro::testing::failureOf;

TEST(Value, convertsToInt16WithHalvesToEvenAndFailures)
{
    // Rounding comes before the range check: 32767.4 rounds to 32767 and fits, but 32767.5 is a
    // tie that goes to the even 32768 and overflows. An empty Value gives 0, while empty text is a
    // type mismatch.
    struct Case {
        Value value;
        int expected;  // the result, or the failure number when failure is set
        bool failure;
    } cases[] = {
        {Value(), 0, false},
        {Value(17), 17, false},
        {Value(2.5), 2, false},
        {Value(3.5), 4, false},
        {Value(-2.5), -2, false},
        {Value(32767), 32767, false},
        {Value(32768), Overflow, true},
        {Value(-32769), Overflow, true},
        {Value(32767.4), 32767, false},
        {Value(32767.5), Overflow, true},
        {Value(" 42 "), 42, false},
        {Value("10001"), 10001, false},
        {Value("M1"), TypeMismatch, true},
        {Value(""), TypeMismatch, true},
        {Value(true), -1, false},
        {Value::null(), InvalidUseOfNull, true},
    };
    for (const auto& c : cases) {
        // Names the failing row in the test output, since the expectations below are the same for
        // all rows.
        SCOPED_TRACE(c.value.describe().toStdString());
        if (c.failure)
            EXPECT_EQ(failureOf([&] { (void)c.value.toInt16(); }), c.expected);
        else
            EXPECT_EQ(c.value.toInt16(), c.expected);
    }
}

TEST(Value, convertsToBooleanAndText)
{
    EXPECT_FALSE(Value().toBool());
    EXPECT_TRUE(Value(-1).toBool());
    EXPECT_TRUE(Value("true").toBool());
    // Together with the lower-case "true" above, this shows that the words are accepted in
    // different letter case.
    EXPECT_FALSE(Value("False").toBool());
    EXPECT_TRUE(Value("1").toBool());
    EXPECT_EQ(failureOf([] { (void)Value("yes").toBool(); }), TypeMismatch);
    EXPECT_EQ(Value().toText(), QString());
    EXPECT_EQ(Value(17).toText(), QStringLiteral("17"));
    EXPECT_EQ(Value(0.5).toText(), QStringLiteral("0.5"));
    EXPECT_EQ(Value(true).toText(), QStringLiteral("True"));
    EXPECT_EQ(failureOf([] { (void)Value::null().toText(); }), InvalidUseOfNull);
}

TEST(Value, comparesWithANumberAsTheStepCheckDoes)
{
    EXPECT_TRUE(Value(1000).isGreaterThan(999));
    EXPECT_FALSE(Value(999).isGreaterThan(999));
    EXPECT_FALSE(Value().isGreaterThan(999));
    EXPECT_TRUE(Value("1000").isGreaterThan(999));
    // Null compares as not greater instead of failing, unlike its conversion to text or to a
    // 16-bit integer.
    EXPECT_FALSE(Value::null().isGreaterThan(999));
    EXPECT_EQ(failureOf([] { (void)Value("high").isGreaterThan(999); }), TypeMismatch);
}

TEST(Int16, checkedArithmeticOverflowsAtTheRangeEnds)
{
    EXPECT_EQ(add16(32766, 1), 32767);
    EXPECT_EQ(failureOf([] { (void)add16(32767, 1); }), Overflow);
    EXPECT_EQ(failureOf([] { (void)sub16(-32768, 1); }), Overflow);
    // Both values are ties and go to the even neighbour, so one rounds down and the other up.
    EXPECT_EQ(roundToInt16(11264.5), 11264);
    EXPECT_EQ(roundToInt16(11265.5), 11266);
    EXPECT_EQ(toAutomation(true), -1);
}

// Numbers from files and queries: whole numbers within 64 bits become integers; fractions and
// whole numbers beyond 64 bits stay doubles with their value (no conversion out of range).
TEST(Value, numberFromAFileIsAnIntegerOnlyWhen64BitsHoldIt)
{
    struct Case {
        double d;
        bool integer;
    };
    // The 64-bit range is lopsided: -2^63 fits, but +2^63 is one past the largest integer and must
    // stay a double. The literal 9007199254740993.0 is already rounded to 9007199254740992 as a
    // double, so that is the value compared.
    const Case cases[] = {{7, true},
                          {-0.0, true},
                          {-9223372036854775808.0, true},
                          {9007199254740993.0, true},
                          {2.5, false},
                          {9223372036854775808.0, false},
                          {2.222222222222222e21, false},
                          {-1e300, false},
                          {std::numeric_limits<double>::infinity(), false}};
    for (const Case& c : cases) {
        const Value v = Value::number(c.d);
        EXPECT_EQ(v.isInteger(), c.integer) << c.d;
        EXPECT_EQ(v.toDouble(), c.d) << c.d;
    }
    // NaN is kept out of the table because it never equals itself, so the equality check in the
    // loop would fail.
    EXPECT_TRUE(std::isnan(Value::number(std::numeric_limits<double>::quiet_NaN()).toDouble()));
}
