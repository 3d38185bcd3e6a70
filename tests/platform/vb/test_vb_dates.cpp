// Date serials, date text and date conversion.

#include <gtest/gtest.h>
#include "platform/vb/vb.h"
#include "vb_test_util.h"

using namespace vb;
using vbtest::errorOf;

namespace {
QDate ymd(int y, int m, int d) { return QDate(y, m, d); }
} // namespace

TEST(Dates, SerialsAndRollover) {
    // Months and days out of range carry over: month 13 is next January, day 0 the last day of the
    // month before, and day -30 of January 2024 is 2023-12-01. Of the two-digit years, 29 becomes
    // 2029 and 30 becomes 1930. 1900 was no leap year, so its February 29 rolls to March 1.
    const struct { int y, m, d; QDate expected; } cases[] = {
        {1899, 12, 30, ymd(1899, 12, 30)}, {2024, 13, 1, ymd(2025, 1, 1)}, {2024, 3, 0, ymd(2024, 2, 29)},
        {2023, 3, 0, ymd(2023, 2, 28)}, {2024, 0, 1, ymd(2023, 12, 1)}, {2024, -1, 1, ymd(2023, 11, 1)},
        {2024, 1, 32, ymd(2024, 2, 1)}, {2024, 1, -30, ymd(2023, 12, 1)}, {2024, 25, 1, ymd(2026, 1, 1)},
        {24, 3, 5, ymd(2024, 3, 5)}, {29, 1, 1, ymd(2029, 1, 1)}, {30, 1, 1, ymd(1930, 1, 1)},
        {1900, 2, 29, ymd(1900, 3, 1)}, {1800, 6, 15, ymd(1800, 6, 15)}, {9999, 12, 31, ymd(9999, 12, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toQDate(DateSerial(c.y, c.m, c.d)), c.expected) << c.y << "-" << c.m << "-" << c.d;
    // Day 0 is 1899-12-30; earlier dates have negative serials.
    EXPECT_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateSerial(1900, 1, 1), 2);
    EXPECT_EQ(DateSerial(2024, 3, 5), 45356);
    EXPECT_EQ(DateSerial(1899, 12, 29), -1);
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), 5);
    // The limit holds for the date after carrying over, not just for the year passed in.
    EXPECT_EQ(errorOf([] { DateSerial(9999, 12, 32); }), 5);
}

TEST(Dates, PartsOfNegativeAndFractionalSerials) {
    // The whole part names the day, cut towards zero, and the fraction is the time on that day. So
    // -1.75 is still 1899-12-29, and -0.5 is 1899-12-30 like 0. Weekdays run from Sunday as 1 to
    // Saturday as 7.
    const struct { double serial; int y, m, d, weekday; } cases[] = {
        {0, 1899, 12, 30, 7}, {-1, 1899, 12, 29, 6}, {-1.75, 1899, 12, 29, 6}, {-0.5, 1899, 12, 30, 7},
        {-365, 1898, 12, 30, 6}, {45356.99, 2024, 3, 5, 3}, {2, 1900, 1, 1, 2},
        {45356.999999999, 2024, 3, 6, 4},          // rounds to the next midnight
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Year(c.serial), c.y) << c.serial;
        EXPECT_EQ(Month(c.serial), c.m) << c.serial;
        EXPECT_EQ(Day(c.serial), c.d) << c.serial;
        EXPECT_EQ(Weekday(c.serial), c.weekday) << c.serial;
    }
}

TEST(Dates, MonthEnds) {
    // Month 13 carries into January of the next year. 1900 has 28 days in February and 2000 has
    // 29, by the rule for full centuries.
    const struct { int y, m, days; } cases[] = {
        {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2024, 4, 30}, {2024, 12, 31}, {2024, 13, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
        EXPECT_EQ(Day(LastDayOfMonth(c.y, c.m)), c.days);
    }
    EXPECT_EQ(toQDate(LastDayOfMonth(2024, 12)), ymd(2024, 12, 31));
}

TEST(Dates, TimeSerialAndQtRoundTrip) {
    EXPECT_DOUBLE_EQ(TimeSerial(12, 0, 0), 0.5);
    // Hours past 24 are not wrapped; they carry into whole days, and 90 minutes below carry into
    // hours.
    EXPECT_DOUBLE_EQ(TimeSerial(25, 0, 0), 1 + 1.0 / 24);
    EXPECT_DOUBLE_EQ(TimeSerial(0, 90, 0), 1.5 / 24);
    // An hour before the epoch is 1899-12-29 23:00.
    EXPECT_EQ(toQDateTime(TimeSerial(-1, 0, 0)), QDateTime(ymd(1899, 12, 29), QTime(23, 0)));
    const QDateTime dt(ymd(2024, 3, 5), QTime(10, 20, 30));
    EXPECT_EQ(toQDateTime(fromQDateTime(dt)), dt);
    // A moment before day 0 has a negative serial whose fraction still counts forward from
    // midnight, so both directions must treat the sign alike to get 6:00 back.
    const QDateTime old(ymd(1850, 7, 1), QTime(6, 0, 0));
    EXPECT_EQ(toQDateTime(fromQDateTime(old)), old);
    EXPECT_EQ(fromQDate(ymd(2024, 3, 5)), 45356);
    // An invalid QDate has no serial and raises error 5.
    EXPECT_EQ(errorOf([] { fromQDate(QDate()); }), 5);
    EXPECT_EQ(Today(), fromQDate(QDate::currentDate()));
    EXPECT_GE(Now(), Today());
    // 0.0001 of a day is 8.64 seconds of leeway past the end of the day.
    EXPECT_LT(Now(), Today() + 1.0001);
}

TEST(Dates, ParseDateText) {
    const double d = DateSerial(2024, 3, 5);
    // Both date separators must be the same, and the Chinese form needs its closing 日. Blanks may
    // pad a number in front but not stand between it and 日. A time has to be set off from a
    // numeric date by a blank, 12:00 AM is midnight, and a time alone gives just the fraction of a
    // day. Bare digits such as "45000" are not taken as a serial.
    const struct { const char* text; bool ok; double expected; } cases[] = {
        {"2024-3-5", true, d}, {"2024/03/05", true, d}, {"2024.3.5", true, d},
        {"2024年3月5日", true, d}, {"  2024-03-05  ", true, d},
        {"2024-03-05 10:20:30", true, d + TimeSerial(10, 20, 30)},
        {"2024-3-5 10:20", true, d + TimeSerial(10, 20, 0)},
        {"2024年3月5日 8:05:00", true, d + TimeSerial(8, 5, 0)},
        // month and day padded to a width, by zeros or by blanks
        {"2024年03月05日", true, d}, {"2024年 3月 5日", true, d}, {"2024年3月 5日", true, d}, {"2024年 3月5日", true, d},
        {"2024年 3月 5日 8:05", true, d + TimeSerial(8, 5, 0)}, {"2024年3月 日", false, 0}, {"2024年3月5 日", false, 0},
        {"2024-3-5 2:00 PM", true, d + TimeSerial(14, 0, 0)},
        {"2024-3-5 12:00 AM", true, d},
        {"2024-3-5 下午2:30", true, d + TimeSerial(14, 30, 0)},
        {"10:20:30", true, TimeSerial(10, 20, 30)},
        {"20240305", false, 0}, {"2024-02-30", false, 0}, {"2024-13-1", false, 0}, {"2024-3", false, 0},
        {"2024-3/5", false, 0}, {"2024-3-5x", false, 0}, {"2024-3-510:20", false, 0}, {"25:00", false, 0},
        {"10:60", false, 0}, {"", false, 0}, {"abc", false, 0}, {"2024-3-5 13:00 PM", false, 0},
        {"0099-1-1", false, 0}, {"45000", false, 0}, {"2024年3月5", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -99, so a parser that reports success without writing the result fails
        // the comparison.
        DateValue out = -99;
        EXPECT_EQ(parseDate(QString::fromUtf8(c.text), &out), c.ok) << c.text;
        if (c.ok) {
            // Times are fractions of a day and may differ in the last bits, so a tolerance far
            // below one second is allowed.
            EXPECT_NEAR(out, c.expected, 1e-9) << c.text;
        }
        // IsDate must accept exactly the texts that parseDate does.
        EXPECT_EQ(IsDate(Variant(QString::fromUtf8(c.text))), c.ok) << c.text;
    }
}

TEST(Dates, CDateAndIsDate) {
    EXPECT_EQ(CDate(Variant("2024-3-5")), 45356);
    // A number is taken as a serial as it stands, time included, and Empty gives day 0.
    EXPECT_EQ(CDate(Variant(45356.5)), 45356.5);
    EXPECT_EQ(CDate(Variant(45356)), 45356);
    EXPECT_EQ(CDate(Variant::date(3)), 3);
    EXPECT_EQ(CDate(Variant()), 0);
    EXPECT_TRUE(IsDate(Variant::date(1)));
    EXPECT_FALSE(IsDate(Variant(45356)));        // numbers convert but are not dates
    EXPECT_FALSE(IsDate(Variant()));
    // A day that does not exist is a type mismatch in text; it does not roll over as in
    // DateSerial.
    EXPECT_EQ(errorOf([] { CDate(Variant("2024-2-30")); }), 13);
    EXPECT_EQ(errorOf([] { CDate(Variant::null()); }), 94);
}
