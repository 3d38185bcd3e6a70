// Conversions, rounding, Val/IsNumeric and errors, checked against VB's documented results.

#include <gtest/gtest.h>
#include "platform/vb/vb.h"
#include "platform/vb/vb_internal.h"
#include "vb_test_util.h"

#include <random>

#include <cmath>
#include <limits>

using namespace vb;
using vbtest::errorOf;

TEST(VbError, ChineseDescriptions) {
    const struct { int number; const char* text; } cases[] = {
        {5, "无效的过程调用或参数"}, {6, "溢出"}, {9, "下标越界"}, {13, "类型不匹配"},
        {94, "无效使用 Null"}, {457, "该关键字已经与该集合的一个元素相关联"},
    };
    // what() carries the same text as UTF-8, which fromStdString decodes.
    for (const auto& c : cases) {
        const VbError e(c.number);
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), QString::fromUtf8(c.text));
        EXPECT_EQ(QString::fromStdString(e.what()), QString::fromUtf8(c.text));
    }
    // A text given with the number takes the place of the standard description.
    const VbError custom(13, QStringLiteral("第3行：金额不是数字"));
    EXPECT_EQ(custom.description(), QStringLiteral("第3行：金额不是数字"));
}

TEST(Round, HalfToEvenOnFifteenDigits) {
    // The digit before a tie decides: 1.005 goes down to 1.00 because 0 is even, 1.015 goes up to
    // 1.02 because 1 is odd. In the same way 0.00005 gives 0 and 0.00015 gives 0.0002 at four
    // places.
    const struct { double x; int digits; double expected; } cases[] = {
        {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {-3.5, 0, -4}, {0.5, 0, 0}, {1.5, 0, 2},
        {2.675, 2, 2.68},      // binary 2.67499999… but its 15-digit form is 2.675 → 8 is even
        {0.125, 2, 0.12}, {0.135, 2, 0.14}, {0.145, 2, 0.14},
        {1.005, 2, 1.0}, {1.015, 2, 1.02},
        {2.4999, 0, 2}, {2.5001, 0, 3},
        {-0.125, 2, -0.12}, {-1.235, 2, -1.24},
        {123456789.125, 2, 123456789.12}, {123456789.135, 2, 123456789.14},
        {1e20, 2, 1e20}, {12345678901234.5, 0, 12345678901234.0},
        {0.1 + 0.2, 2, 0.3}, {9.995, 2, 10.0}, {0.000049, 4, 0.0}, {0.00005, 4, 0.0}, {0.00015, 4, 0.0002},
        {0, 2, 0}, {7, 2, 7}, {1.23456, 10, 1.23456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.x, c.digits), c.expected) << c.x << " digits " << c.digits;
    // A negative number of places is refused with error 5 rather than rounding to tens.
    EXPECT_EQ(errorOf([] { Round(1.5, -1); }), 5);
    // NaN equals nothing, itself included, so it needs isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Round(std::nan(""), 2)));
}

// Compares Round with roundByDecimal on 200000 random values. The fixed seed makes a failure
// repeatable.
TEST(Round, FastPathAgreesWithDecimalForm) {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-6, 14);
    std::uniform_int_distribution<int> places(0, 8);
    for (int i = 0; i < 200000; ++i) {
        const int digits = places(rng);
        double x = mantissa(rng) * std::pow(10.0, scale(rng));
        if (i % 2 == 0) {
            // Halves and near-halves in decimal, where binary and decimal rounding part ways.
            const double unit = std::pow(10.0, -digits);
            // Moves x to the middle between two neighbours at the chosen places: with 2 digits,
            // 3.14159 gives floor 314, then 314.5 * 0.01 = 3.145. When i is a multiple of 4 it
            // stays there; for the other even i it lies a hundred-billionth of a unit above.
            x = (std::floor(x / unit) + 0.5) * unit + (i % 4 == 0 ? 0 : unit * 1e-11);
        }
        // ASSERT ends the test at the first mismatch, so one broken rule does not print thousands
        // of failures.
        ASSERT_EQ(Round(x, digits), detail::roundByDecimal(x, digits)) << x << " digits " << digits;
    }
}

TEST(Round, AmountsQuantitiesFixInt) {
    // Amounts keep two places and quantities four, both with ties to the even digit: 1.23455 goes
    // up to 1.2346 and 1.23445 down to 1.2344.
    EXPECT_EQ(RoundAmount(10.005), 10.0);
    EXPECT_EQ(RoundAmount(10.015), 10.02);
    EXPECT_EQ(RoundAmount(-3.3351), -3.34);
    EXPECT_EQ(RoundQuantity(1.23455), 1.2346);
    EXPECT_EQ(RoundQuantity(1.23445), 1.2344);
    // Fix cuts towards zero and Int goes down to the next lower whole number, so they differ only
    // for negative fractions.
    EXPECT_EQ(Fix(-2.7), -2);
    EXPECT_EQ(Int(-2.7), -3);
    EXPECT_EQ(Fix(2.7), 2);
    EXPECT_EQ(Int(2.7), 2);
}

TEST(AmountSum, HundredThousandCentsAreExact) {
    AmountSum sum;
    double naive = 0;
    for (int i = 0; i < 100000; ++i) {
        sum.add(0.01);
        naive += 0.01;
    }
    EXPECT_EQ(sum.value(), 1000.0);
    // The total is also available as whole cents, which can be compared without any binary
    // fraction.
    EXPECT_EQ(sum.cents(), 100000);
    EXPECT_NE(naive, 1000.0);            // the drift this class exists to avoid
    // 1000.00 less 999.99 must leave exactly one cent, with no remainder from the subtraction.
    sum.subtract(999.99);
    EXPECT_EQ(sum.value(), 0.01);
    sum.reset();
    sum.add(0.125);                      // half to even: 0.12
    sum.add(0.135);                      // 0.14
    // Each amount is rounded to cents as it is added, so this is 12 + 14.
    EXPECT_EQ(sum.cents(), 26);
    sum.add(-0.26);
    EXPECT_EQ(sum.value(), 0.0);
    // An amount too large to count in cents raises overflow.
    EXPECT_EQ(errorOf([&] { sum.add(1e300); }), 6);
}

// Both conversions round ties to the even number, so 2.5 gives 2 and -7.5 gives -8. Text is first
// read as a number, with blanks around it, thousands commas and the &H form accepted; True counts
// as -1 and Empty as 0.
TEST(Convert, CIntCLngBankersRounding) {
    const struct { Variant v; int expected; } cases[] = {
        {Variant(2.5), 2}, {Variant(3.5), 4}, {Variant(-2.5), -2}, {Variant(-3.5), -4},
        {Variant(2.4), 2}, {Variant(2.6), 3}, {Variant(0.5), 0}, {Variant(1.5), 2},
        {Variant("12"), 12}, {Variant(" 2.5 "), 2}, {Variant("1,234"), 1234}, {Variant("-7.5"), -8},
        {Variant(true), -1}, {Variant(false), 0}, {Variant(), 0}, {Variant("&H10"), 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLng(c.v), c.expected) << CStr(c.v).toStdString();
        EXPECT_EQ(CInt(c.v), c.expected) << CStr(c.v).toStdString();
    }
}

TEST(Convert, OverflowAndMismatch) {
    // Error 6 means a value out of range, 13 a text or error value that is no number, date or
    // Boolean, and 94 Null. A NaN given to CLng counts as overflow, and numeric text obeys the
    // same limits as a number, so "40000" is too big for CInt.
    const struct { std::function<void()> f; int error; } cases[] = {
        {[] { CLng(Variant(2147483647.5)); }, 6},      // rounds to even 2147483648
        {[] { CLng(Variant(-2147483649.0)); }, 6},
        {[] { CLng(Variant(1e10)); }, 6},
        {[] { CLng(Variant(std::nan(""))); }, 6},
        {[] { CInt(Variant(32767.5)); }, 6},
        {[] { CInt(Variant(-32769)); }, 6},
        {[] { CInt(Variant("40000")); }, 6},
        {[] { CLng(Variant("abc")); }, 13},
        {[] { CDbl(Variant("12a")); }, 13},
        {[] { CDbl(Variant("")); }, 13},
        {[] { CDbl(Variant::error(2042)); }, 13},
        {[] { CDbl(Variant::null()); }, 94},
        {[] { CStr(Variant::null()); }, 94},
        {[] { CBool(Variant("maybe")); }, 13},
        {[] { CDate(Variant("20240305")); }, 13},
        {[] { CDate(Variant(1e9)); }, 6},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(errorOf(cases[i].f), cases[i].error) << "case " << i;
    // The range is checked after rounding. 2147483647.4 rounds back to the largest Long, and
    // -32768.5 goes to the even -32768, which still fits, while 32767.5 above becomes 32768 and
    // does not.
    EXPECT_EQ(CLng(Variant(2147483647.4)), 2147483647);
    EXPECT_EQ(CLng(Variant(-2147483648.5)), std::numeric_limits<qint32>::min());
    EXPECT_EQ(CInt(Variant(-32768.5)), -32768);
}

TEST(Convert, CDblCBool) {
    EXPECT_EQ(CDbl(Variant("1,000.5")), 1000.5);
    EXPECT_EQ(CDbl(Variant(" 12 ")), 12);
    // Parentheses around an amount make it negative, as in bookkeeping.
    EXPECT_EQ(CDbl(Variant("(1,234.50)")), -1234.5);
    EXPECT_EQ(CDbl(Variant("¥1,234.50")), 1234.5);
    EXPECT_EQ(CDbl(Variant("-¥8")), -8);
    EXPECT_EQ(CDbl(Variant("1e3")), 1000);
    EXPECT_EQ(CDbl(Variant::date(45356.5)), 45356.5);
    // A Currency value holds four decimals, so the fifth is already rounded away when the variant
    // is made.
    EXPECT_EQ(CDbl(Variant::currency(1.23456)), 1.2346);
    EXPECT_TRUE(CBool(Variant("true")));
    EXPECT_FALSE(CBool(Variant("FALSE")));
    EXPECT_TRUE(CBool(Variant("-1")));
    EXPECT_FALSE(CBool(Variant("0")));
    // Anything but zero is True. The value is not rounded to a whole number first, or 0.1 would be
    // False.
    EXPECT_TRUE(CBool(Variant(0.1)));
    EXPECT_FALSE(CBool(Variant()));
}

TEST(Convert, CStrOfValues) {
    // Numbers show at most 15 significant digits. The exponent form starts at 1E+15 and again
    // below 0.0001, with at least two exponent digits. A date at midnight leaves out the time, and
    // serial 0 shows the time alone. In the last case the serial is -1.25: day -1 is 1899-12-29,
    // and the fraction .25 counts forward to 6:00.
    const struct { Variant v; const char* expected; } cases[] = {
        {Variant(0.1 + 0.2), "0.3"}, {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(1e15), "1E+15"}, {Variant(999999999999999.0), "999999999999999"},
        {Variant(1.5e15), "1.5E+15"}, {Variant(-1.23e20), "-1.23E+20"},
        {Variant(0.0001), "0.0001"}, {Variant(0.00001), "1E-05"}, {Variant(1.5e-7), "1.5E-07"},
        {Variant(-0.5), "-0.5"}, {Variant(-0.0), "0"}, {Variant(100.0), "100"}, {Variant(1e14), "100000000000000"},
        {Variant(1234.5), "1234.5"}, {Variant(2.675), "2.675"},
        {Variant(true), "True"}, {Variant(false), "False"}, {Variant(), ""},
        {Variant(42), "42"}, {Variant(qint64(5000000000)), "5000000000"}, {Variant::integer(-7), "-7"},
        {Variant("文本"), "文本"}, {Variant::error(2042), "Error 2042"},
        {Variant::currency(12.34567), "12.3457"},
        {Variant::date(DateSerial(2024, 3, 5)), "2024-3-5"},
        {Variant::date(DateSerial(2024, 3, 5) + TimeSerial(10, 20, 30)), "2024-3-5 10:20:30"},
        {Variant::date(TimeSerial(9, 5, 3)), "9:05:03"},
        {Variant::date(0), "0:00:00"},
        {Variant::date(DateSerial(1899, 12, 29) - 0.25), "1899-12-29 6:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStr(c.v), QString::fromUtf8(c.expected));
    // A 64-bit integer beyond the 32-bit Long range is kept as a Double; a small one becomes a
    // Long.
    EXPECT_EQ(Variant(qint64(5000000000)).type(), VarType::Double);
    EXPECT_EQ(Variant(qint64(5)).type(), VarType::Long);
}

// The blank stands where a minus sign would be. Unlike CStr, Str leaves out the zero before the
// decimal point.
TEST(Convert, StrKeepsVbsLeadingBlank) {
    EXPECT_EQ(Str(5), QStringLiteral(" 5"));
    EXPECT_EQ(Str(-5), QStringLiteral("-5"));
    EXPECT_EQ(Str(0.5), QStringLiteral(" .5"));
    EXPECT_EQ(Str(-0.5), QStringLiteral("-.5"));
    EXPECT_EQ(Str(0), QStringLiteral(" 0"));
}

TEST(Val, LeadingNumberRule) {
    // Val reads as far as the text makes a number and ignores the rest, so "1,000.00" stops at the
    // comma. Blanks inside are skipped, which turns "12 34abc" into 1234, and an exponent without
    // digits is left out. Hex values that fit 16 bits are signed, so &HFFFF is -1 and &H8000 is
    // -32768, while &H10000 is 65536.
    const struct { const char* text; double expected; } cases[] = {
        {"1,000.00", 1}, {"  12 34abc", 1234}, {"1e3", 1000}, {"1E-2", 0.01}, {"1d2", 100},
        {"1e", 1}, {"1e+", 1}, {"&H1F", 31}, {"&h1f", 31}, {"&O17", 15}, {"&17", 15}, {"&HFFFF", -1},
        {"&H8000", -32768}, {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"&H", 0}, {"&Hx", 0},
        {"-3.5x", -3.5}, {"+7", 7}, {"- 4", -4}, {"--4", 0}, {"", 0}, {".5", 0.5}, {"1.2.3", 1.2},
        {"\t\n 42", 42}, {"abc", 0}, {".", 0}, {"-", 0}, {"  -  .25 ", -0.25}, {"1e-400", 0},
        {"12\xE5\x85\x83", 12},                    // 12元
    };
    for (const auto& c : cases)
        EXPECT_EQ(Val(QString::fromUtf8(c.text)), c.expected) << c.text;
    // Too large a number overflows, although the tiny 1e-400 in the table just becomes 0.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e400")); }), 6);
    // Nine hex digits need more than 32 bits.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("&H100000000")); }), 6);
}

TEST(IsNumeric, VbRules) {
    // Here the whole text must be a number, where Val takes a leading part. Commas need a digit
    // before them but no groups of three, so "1,2" passes and ",12" does not. The yen literals are
    // split in two because a hex escape would otherwise take the digits 1 and 2 as its own.
    const struct { const char* text; bool expected; } cases[] = {
        {"1,000.5", true}, {" 12 ", true}, {"12a", false}, {"", false}, {"   ", false},
        {"1e5", true}, {"1E+05", true}, {"1e", false}, {"-", false}, {".", false}, {"-.5", true},
        {"+3", true}, {"5.", true}, {"&H1F", true}, {"&HZZ", false}, {"$12", false},
        {"\xC2\xA5" "12", true}, {"\xEF\xBF\xA5" "12", true}, {"(12)", true}, {"(-12)", false},
        {",12", false}, {"1,2", true}, {"1 2", false}, {"12-", false}, {"--1", false},
        {"1.2.3", false}, {"\t7\t", true}, {"\xEF\xBC\x91", false},     // full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(Variant(QString::fromUtf8(c.text))), c.expected) << c.text;
    // Empty counts as a number because it converts to 0. Dates do not, even though CDbl accepts
    // them.
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_FALSE(IsNumeric(Variant::null()));
    EXPECT_TRUE(IsNumeric(Variant(true)));
    EXPECT_TRUE(IsNumeric(Variant(3.5)));
    EXPECT_FALSE(IsNumeric(Variant::date(1)));
    EXPECT_FALSE(IsNumeric(Variant::error(2042)));
    double out = 0;
    // parseNumber reports success by its result and passes the value through the pointer.
    EXPECT_TRUE(parseNumber(QStringLiteral("1,234,567.89"), &out));
    EXPECT_EQ(out, 1234567.89);
}

TEST(Variant, EqualityAndLooseEquals) {
    EXPECT_EQ(Variant(5), Variant(5));
    // The == operator wants the same type as well as the same value; looseEquals compares across
    // types.
    EXPECT_NE(Variant(5), Variant(5.0));         // different types
    EXPECT_NE(Variant(5), Variant("5"));
    EXPECT_TRUE(looseEquals(Variant(5), Variant(5.0)));
    // Empty equals both 0 and the empty text, but "0" is neither.
    EXPECT_TRUE(looseEquals(Variant(), Variant(0)));
    EXPECT_TRUE(looseEquals(Variant(), Variant("")));
    EXPECT_FALSE(looseEquals(Variant(), Variant("0")));
    EXPECT_FALSE(looseEquals(Variant(5), Variant("5")));   // a number is less than any string
    // Null equals nothing, not even another Null.
    EXPECT_FALSE(looseEquals(Variant::null(), Variant::null()));
    EXPECT_TRUE(looseEquals(Variant(true), Variant(-1)));
    EXPECT_FALSE(looseEquals(Variant("a"), Variant("A")));
    EXPECT_TRUE(looseEquals(Variant::date(2), Variant(2)));
    // isNumber goes by the type, so True and a date are no numbers here although looseEquals
    // matches them with -1 and 2.
    EXPECT_TRUE(Variant(3).isNumber());
    EXPECT_FALSE(Variant(true).isNumber());
    EXPECT_FALSE(Variant::date(3).isNumber());
    // Currency has a much smaller range than Double, and the check comes when the variant is made.
    EXPECT_EQ(errorOf([] { Variant::currency(1e16); }), 6);
}
