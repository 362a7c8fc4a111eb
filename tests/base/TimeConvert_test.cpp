/*
 * Checks conversion between FILETIME tick counts and broken-down SYSTEMTIME values in both
 * directions. Known instants pin exact fields, including the day of week. A walk over every day of
 * the representable range checks that each day follows the one before and converts back. Tables of
 * impossible dates check that SystemTimeToFileTime rejects them without touching its output.
 */
#include "base/TimeConvert.h"

#include <gtest/gtest.h>

#include "changes/ChangeTestKit.h"

namespace stampra::test {
namespace {

TEST(TimeConvert, KnownInstantsBreakDownWithDayOfWeek) {
    struct Case {
        uint64_t ticks;
        SYSTEMTIME expected;
    } cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},  // a Monday (fields: year, month, day of week, day, ...)
        {kUnixEpochTicks, {1970, 1, 4, 1, 0, 0, 0, 0}},              // a Thursday
        {130000000000000000, {2012, 12, 5, 14, 23, 6, 40, 0}},       // a Friday
        {131000000000000000 + 12345678, {2016, 2, 1, 15, 8, 53, 21, 234}},
        {0x7FFFFFFFFFFFFFFF, {30828, 9, 4, 14, 2, 48, 5, 477}},      // the largest file time
    };
    // The last case, 0x7FFFFFFFFFFFFFFF ticks, must still convert, and it lands on millisecond 477
    // of its day.
    for (const auto& c : cases) {
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(FILETIME{c.ticks}, st)) << c.ticks;
        EXPECT_EQ(st, c.expected) << c.ticks;
    }
}

// Any tick count with the top bit set is refused, and st must keep its earlier value after the
// failed call.
TEST(TimeConvert, FileTimesFromTheTopBitOnAreRejected) {
    SYSTEMTIME st = Date(2000, 1, 1);
    EXPECT_FALSE(FileTimeToSystemTime(FILETIME{0x8000000000000000}, st));
    EXPECT_FALSE(FileTimeToSystemTime(FILETIME{~0ull}, st));
    EXPECT_EQ(st, Date(2000, 1, 1));
}

TEST(TimeConvert, RoundTripKeepsMillisecondsAndDropsFinerTicks) {
    // Every day boundary of four centuries, including 1700/1800/1900 (common) and 2000 (leap).
    for (uint64_t day = 0; day < 146097 + 400; day += 1) {
        // Each day adds 45296789 ms plus 4321 ticks. The round trip must lose exactly those 4321
        // sub-millisecond ticks, because SYSTEMTIME holds whole milliseconds.
        const FILETIME ft{day * kTicksPerDay + 45296789 * kTicksPerMillisecond + 4321};
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(ft, st));
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(st, back)) << day;
        ASSERT_EQ(back.value, ft.value - 4321) << day;
    }
}

// Derives each expected date from the previous one using DaysInMonth and a weekday step modulo 7,
// so leap years are checked independently of the converter, up to day 0x7FFFFFFFFFFFFFFF /
// kTicksPerDay.
TEST(TimeConvert, EveryDayOfTheRangeFollowsTheOneBefore) {
    SYSTEMTIME previous;
    ASSERT_TRUE(FileTimeToSystemTime(FILETIME{0}, previous));
    const uint64_t lastDay = 0x7FFFFFFFFFFFFFFF / kTicksPerDay;
    for (uint64_t day = 1; day <= lastDay; ++day) {
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(FILETIME{day * kTicksPerDay}, st));
        const bool newMonth = previous.wDay == DaysInMonth(previous.wYear, previous.wMonth);
        const bool newYear = newMonth && previous.wMonth == 12;
        const SYSTEMTIME expected{static_cast<uint16_t>(previous.wYear + (newYear ? 1 : 0)),
                                  static_cast<uint16_t>(newYear ? 1 : newMonth ? previous.wMonth + 1 : previous.wMonth),
                                  static_cast<uint16_t>((previous.wDayOfWeek + 1) % 7),
                                  static_cast<uint16_t>(newMonth ? 1 : previous.wDay + 1),
                                  0, 0, 0, 0};
        ASSERT_EQ(st, expected) << "day " << day;
        FILETIME back;
        // Dates in year 30828 are produced by FileTimeToSystemTime but are not converted back,
        // matching Date(30828, 1, 1) in the rejected table below.
        if (st.wYear <= 30827) {
            ASSERT_TRUE(SystemTimeToFileTime(st, back)) << "day " << day;
            ASSERT_EQ(back.value, day * kTicksPerDay) << "day " << day;
        }
        previous = st;
    }
    EXPECT_EQ(previous, (SYSTEMTIME{30828, 9, 4, 14, 0, 0, 0, 0}));
}

// Covers each field: a day past the month's length (including 29 February of common years such as
// 1900), month 0 or 13, hour 24, minute or second 60, millisecond 1000, and years before 1601 or
// from 30828 on.
TEST(TimeConvert, InvalidBrokenDownTimesAreRejected) {
    const SYSTEMTIME rejected[] = {
        Date(2015, 4, 31),  Date(2015, 2, 29), Date(1900, 2, 29), Date(2016, 2, 30),
        Date(2016, 0, 10),  Date(2016, 13, 1), Date(2016, 1, 0),  Date(2016, 1, 32),
        Date(2016, 1, 1, 24), Date(2016, 1, 1, 0, 60), Date(2016, 1, 1, 0, 0, 60),
        Date(2016, 1, 1, 0, 0, 0, 1000), Date(1600, 12, 31, 23, 59, 59, 999), Date(30828, 1, 1),
        Date(0, 0, 0),
    };
    for (const auto& st : rejected) {
        // ft starts at 42 so the test can see that a rejected conversion writes nothing.
        FILETIME ft{42};
        EXPECT_FALSE(SystemTimeToFileTime(st, ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(ft.value, 42u);
    }
    const SYSTEMTIME accepted[] = {Date(2016, 2, 29), Date(2000, 2, 29), Date(1601, 1, 1),
                                   Date(30827, 12, 31, 23, 59, 59, 999), Date(2015, 4, 30)};
    for (const auto& st : accepted) {
        FILETIME ft;
        EXPECT_TRUE(SystemTimeToFileTime(st, ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    }
}

// Only the date and time fields feed the conversion, so changing wDayOfWeek must give the same
// ticks.
TEST(TimeConvert, DayOfWeekIsIgnoredOnTheWayIn) {
    SYSTEMTIME st = Date(2016, 2, 29, 12);
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(st, a));
    st.wDayOfWeek = 6;
    ASSERT_TRUE(SystemTimeToFileTime(st, b));
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace stampra::test
