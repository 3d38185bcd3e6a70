// Format: number sections, named formats and date patterns.

#include <gtest/gtest.h>
#include "platform/vb/vb.h"

#include <cmath>
#include <random>

using namespace vb;

// Pins down what vb::Format returns for numbers, dates, text, Booleans, Empty and Null under named
// and custom patterns. Most tests walk a table of value, pattern and exact expected text, and
// print the pattern when a row fails. FormatStandard is compared with Format's own "Standard"
// result, so the literal expectations are what anchor both functions. Out-of-range dates are
// checked through the error they raise. The tests share no state and can run in any order.
TEST(Format, Numbers) {
    // Ties are judged on the short decimal form, not the stored binary value: 1.005 is stored
    // slightly below the tie, yet must give 1.01. Each trailing comma divides by 1000, so 1234567
    // under "#,##0," becomes 1234.567 and shows as 1,235. A negative section supplies its own sign
    // or brackets, while a section left empty falls back to the first one, which is why -3 under
    // "0.00;;\"\"" keeps its minus.
    const struct { double v; const char* fmt; const char* expected; } cases[] = {
        {1234.5, "#,##0.00", "1,234.50"}, {-1234.5, "#,##0.00", "-1,234.50"}, {0, "#,##0.00", "0.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"}, {999.999, "#,##0.00", "1,000.00"},
        {123, "#,##0.00", "123.00"}, {1234567, "#,##0", "1,234,567"},
        {-0.5, "0.00", "-0.50"}, {3, "00", "03"}, {3, "000", "003"}, {1234, "00", "1234"},
        {2.5, "0", "3"}, {3.5, "0", "4"}, {-2.5, "0", "-3"},         // half away from zero
        {0.125, "0.00", "0.13"}, {2.675, "0.00", "2.68"}, {1.005, "0.00", "1.01"},
        {1.23456, "0.0000", "1.2346"}, {7, "0.0000", "7.0000"},
        {1234567.891, "Standard", "1,234,567.89"}, {0, "Standard", "0.00"}, {-5, "standard", "-5.00"},
        {1234567.891, "Fixed", "1234567.89"}, {0.256, "Percent", "25.60%"}, {0.5, "0%", "50%"},
        {1234.5, "Scientific", "1.23E+03"}, {0.000123, "0.00E+00", "1.23E-04"}, {0, "0.00E+00", "0.00E+00"},
        {99999, "0.0E+00", "1.0E+05"}, {1234.5, "0.00e-00", "1.23e03"},
        {1234.5, "General Number", "1234.5"}, {1e20, "General Number", "1E+20"},
        {0.5, "#.##", ".5"}, {5, "#.##", "5."}, {0, "#", ""}, {5.1, "0.0#", "5.1"}, {5.125, "0.0#", "5.13"},
        {5, "0.0#", "5.0"}, {12.5, ".00", "12.50"}, {1234567, "#,##0,", "1,235"}, {1234567, "0,,", "1"},
        {1234.5, "\xC2\xA5#,##0.00", "\xC2\xA5" "1,234.50"},
        {1234.5, "0.00\xE5\x85\x83", "1234.50\xE5\x85\x83"},             // 元 after the number
        {12, "\"No.\"000", "No.012"}, {12, "\\#0", "#12"}, {5551234, "000-0000", "555-1234"},
        {-5, "0;(0)", "(5)"}, {5, "0;(0)", "5"}, {0, "0;(0)", "0"},
        {0, "0.00;-0.00;\"\"", ""}, {3, "0.00;-0.00;\"\"", "3.00"}, {-3, "0.00;-0.00;\"\"", "-3.00"},
        {-3, "0.00;;\"\"", "-3.00"}, {0, "0.00;-0.00;", "0.00"}, {0, "0.00;-0.00;\xE9\x9B\xB6", "\xE9\x9B\xB6"},
        {-3, "#,##0.00;\"\xE8\xB4\x9F\"#,##0.00", "\xE8\xB4\x9F" "3.00"},
        {-1234.5, "Currency", "\xC2\xA5-1,234.50"},
        // A value that shows as zero shows without a sign, and takes the zero section.
        {-0.001, "0.00", "0.00"}, {-0.001, "0.00;(0.00)", "0.00"}, {0.001, "0.00;-0.00;\"-\"", "-"},
        {1e16, "#,##0", "10,000,000,000,000,000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.v, QString::fromUtf8(c.fmt)), QString::fromUtf8(c.expected))
            << c.v << " with " << c.fmt;
}

// The list's own "Standard" renders as Format does: signs, zero, ties at the half cent on
// the 15-digit form, carries into a new group, the largest and the smallest values.
TEST(Format, StandardAloneAgreesWithFormat) {
    // 1e16 + 2 is the next double above 1e16, and 5e-324 is the smallest positive one. NaN can sit
    // in this list because the results are compared as text, where it equals itself.
    const double cases[] = {0, -0.0, 0.005, -0.005, 0.004999, 1.005, 2.675, -2.675, 0.125, 999.995, 999999.995,
                            -999.999, 1234.5, -1234.5, 0.01, -0.01, 0.001, -0.001, 100, 1000, 1e6, -1e6, 123456789.125,
                            1e15, 1e16 + 2, 9.99999999999999e14, 1e300, -1e300, 1.7976931348623157e308, 5e-324, 1e-10,
                            -1e-10, 0.1 + 0.2, 12345678901234.56, std::nan(""), HUGE_VAL, -HUGE_VAL};
    // Agreement alone would also hold if both functions were wrong in the same way, so the two
    // literal checks below fix the grouping, the rounding and the dropped sign independently.
    for (double v : cases) EXPECT_EQ(FormatStandard(v), Format(v, QStringLiteral("Standard"))) << v;
    EXPECT_EQ(FormatStandard(-1234567.891), QStringLiteral("-1,234,567.89"));
    EXPECT_EQ(FormatStandard(-0.004), QStringLiteral("0.00"));

    // cents, amounts of every size and arbitrary doubles
    std::mt19937_64 rng(43);
    // The fixed seed makes a failure repeatable with the same standard library. The distributions,
    // unlike the engine, may draw other values under another one.
    std::uniform_int_distribution<long long> cents(-1'000'000'000'000LL, 1'000'000'000'000LL);
    std::uniform_int_distribution<int> digits(0, 15), exponent(-12, 20);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 20000; ++i) {
        // The power of two caps the size so that small amounts turn up often: a draw of 4 gives
        // 4096, hence at most 40.95 either way. A draw of 15 gives 2^45, which is above the cents
        // range and leaves the amount whole.
        const double a = double(cents(rng) % (1LL << (digits(rng) * 3))) / 100;
        const double b = unit(rng) * std::pow(10.0, exponent(rng));
        // Gives thousandths up to about 2000 either way, shifted by half a cent. When the rounded
        // count is a multiple of ten the value lands on a tie, as 1230 gives 1.23 + 0.005 = 1.235.
        const double c = std::round(unit(rng) * 2e6) / 1000 + 0.005;
        // ASSERT ends the test at the first mismatch, so one defect doesn't print thousands of
        // failures.
        for (double v : {a, b, c}) ASSERT_EQ(FormatStandard(v), Format(v, QStringLiteral("Standard"))) << v;
    }
}

TEST(Format, Dates) {
    // A date is a count of days with the time as its fraction, so the two parts simply add. Month,
    // day, minute and second are different single digits, which exposes both missing padding and
    // mixed-up fields.
    const double d = DateSerial(2024, 3, 5) + TimeSerial(14, 7, 9);
    // "mm" means minutes after an hour or before seconds, and the month otherwise: "mm:ss" gives
    // 07, not 03. "y" is the day of the year, 31 + 29 + 5 = 65. "w" counts from Sunday, so this
    // Tuesday is 3, and "ww" starts a new week each Sunday, with January 1 in week 1.
    const struct { const char* fmt; const char* expected; } cases[] = {
        {"yyyy-mm-dd", "2024-03-05"}, {"yyyy-m-d", "2024-3-5"}, {"yyyy年mm月dd日", "2024年03月05日"},
        {"yyyy年m月d日", "2024年3月5日"}, {"yyyy年m月", "2024年3月"}, {"yyyymmdd", "20240305"},
        {"yyyy/mm/dd", "2024/03/05"}, {"yy-m-d", "24-3-5"}, {"hh:mm:ss", "14:07:09"}, {"h:n:s", "14:7:9"},
        {"hh:nn", "14:07"}, {"mm:ss", "07:09"}, {"h:mm AM/PM", "2:07 PM"}, {"h:mm am/pm", "2:07 pm"},
        {"h:mm a/p", "2:07 p"}, {"AMPM h:mm", "下午 2:07"}, {"q", "1"}, {"y", "65"}, {"w", "3"},
        {"dddd", "星期二"}, {"ddd", "周二"}, {"mmmm", "三月"}, {"mmm", "3月"},
        {"Short Date", "2024-3-5"}, {"Long Date", "2024年3月5日"}, {"Long Time", "14:07:09"},
        {"Short Time", "14:07"}, {"General Date", "2024-3-5 14:07:09"}, {"c", "2024-3-5 14:07:09"},
        {"\"日期：\"yyyy-mm-dd", "日期：2024-03-05"}, {"yyyy-mm-dd \\d", "2024-03-05 d"},
        {"ww", "10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(Variant::date(d), QString::fromUtf8(c.fmt)), QString::fromUtf8(c.expected)) << c.fmt;
    // Numbers and date text take date formats too.
    EXPECT_EQ(Format(45356.0, QStringLiteral("yyyy-mm-dd")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(Format(Variant("2024/3/5"), QStringLiteral("yyyy年m月d日")), QStringLiteral("2024年3月5日"));
    // Midnight is hour 0, which the 12-hour clock has to show as 12.
    EXPECT_EQ(Format(Variant::date(DateSerial(2024, 1, 1)), QStringLiteral("h:mm AM/PM")), QStringLiteral("12:00 AM"));
}

TEST(Format, TextPlaceholders) {
    // "@" shows a space where a character is missing, and "&" shows nothing. Filling runs from the
    // right unless "!" turns it round, and surplus characters are kept. Width counts characters,
    // not bytes: the last row's two Chinese characters take six bytes, yet get two spaces under
    // four placeholders.
    const struct { Variant v; const char* fmt; const char* expected; } cases[] = {
        {Variant("abc"), "@@@@@", "  abc"}, {Variant("abc"), "!@@@@@", "abc  "}, {Variant("abc"), "&&&&&", "abc"},
        {Variant("abcdef"), "@@@", "abcdef"}, {Variant("abcdef"), "!@@@", "abcdef"}, {Variant("abc"), ">@@@", "ABC"},
        {Variant("ABC"), "<&&&", "abc"}, {Variant(123), "@@@@@", "  123"}, {Variant("1234"), "@@-@@", "12-34"},
        {Variant(""), "@;\"\xE7\xA9\xBA\"", "\xE7\xA9\xBA"}, {Variant("ab"), "(@@@)", "( ab)"},
        {Variant("\xE7\xA7\x91\xE7\x9B\xAE"), "@@@@", "  \xE7\xA7\x91\xE7\x9B\xAE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.v, QString::fromUtf8(c.fmt)), QString::fromUtf8(c.expected)) << c.fmt;
}

TEST(Format, DatesOutsideVbsRangeOverflow) {
    // True only for VB error 6, Overflow. Another VbError or a normal return gives false, so the
    // check fails in both cases.
    const auto overflows = [](auto f) {
        try {
            f();
        } catch (const VbError& e) {
            return e.number() == 6;
        }
        return false;
    };
    EXPECT_TRUE(overflows([] { Format(1e9, QStringLiteral("yyyy-mm-dd")); }));
    EXPECT_TRUE(overflows([] { CStr(Variant::date(-1e7)); }));
    // NaN compares false with every bound, so a range check that only asks whether the value is
    // too small or too large would let it through.
    EXPECT_TRUE(overflows([] { Year(std::nan("")); }));
    // Both ends of the range are still valid dates, and "yyyy" pads the year 100 to four digits.
    EXPECT_EQ(Format(DateSerial(9999, 12, 31), QStringLiteral("yyyy-mm-dd")), QStringLiteral("9999-12-31"));
    EXPECT_EQ(Format(DateSerial(100, 1, 1), QStringLiteral("yyyy-mm-dd")), QStringLiteral("0100-01-01"));
}

TEST(Format, TextEmptyAndOthers) {
    EXPECT_EQ(Format(Variant("abc"), QStringLiteral("0.00")), QStringLiteral("abc"));
    // Text that reads as a number is formatted as one, whereas "abc" above comes back unchanged.
    EXPECT_EQ(Format(Variant("1234.5"), QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    EXPECT_EQ(Format(Variant("abc"), QStringLiteral("yyyy-mm-dd")), QStringLiteral("abc"));
    EXPECT_EQ(Format(Variant("文本")), QStringLiteral("文本"));
    // The sum is stored as 0.30000000000000004; the default text must hide that tail.
    EXPECT_EQ(Format(Variant(0.1 + 0.2)), QStringLiteral("0.3"));
    EXPECT_EQ(Format(Variant(true)), QStringLiteral("True"));
    EXPECT_EQ(Format(Variant::date(DateSerial(2024, 3, 5))), QStringLiteral("2024-3-5"));
    // Empty gives no text here rather than being treated as zero, which would show 0.00.
    EXPECT_EQ(Format(Variant(), QStringLiteral("0.00")), QString());
    EXPECT_EQ(Format(Variant::null(), QStringLiteral("0.00")), QString());
    // Null takes the fourth section when the pattern has one; without it, as above, the result is
    // empty.
    EXPECT_EQ(Format(Variant::null(), QStringLiteral("0;-0;\"z\";\"n\"")), QStringLiteral("n"));
    EXPECT_EQ(Format(Variant(1), QStringLiteral("Yes/No")), QStringLiteral("Yes"));
    EXPECT_EQ(Format(Variant(0), QStringLiteral("True/False")), QStringLiteral("False"));
    // A pattern of quoted text alone has no place for the value, so the 5 doesn't appear.
    EXPECT_EQ(Format(Variant(5), QStringLiteral("\"固定\"")), QStringLiteral("固定"));
    EXPECT_EQ(Format(Variant(42)), QStringLiteral("42"));
    EXPECT_EQ(Format(Variant::currency(3.5), QStringLiteral("0.00")), QStringLiteral("3.50"));
}
