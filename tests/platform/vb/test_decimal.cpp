// The decimal form both rounding rules work on: ties as the 15-digit form shows them, the
// two modes apart only at an exact half, and the ends of the double range.

#include "platform/vb/decimal.h"
#include "platform/vb/vb.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using vb::Rounding;

TEST(Decimal, RoundsByTheFifteenDigitFormInBothModes) {
    const struct Case {
        double x;
        int decimals;
        double halfEven, halfAway;
    } cases[] = {
        // ties at the third decimal: the binary value lies below 2.675 and 1.005
        {2.675, 2, 2.68, 2.68},
        {1.005, 2, 1.0, 1.01},
        {0.125, 2, 0.12, 0.13},
        {0.015, 2, 0.02, 0.02},
        {0.005, 2, 0.0, 0.01},
        {-0.005, 2, 0.0, -0.01},
        {-0.015, 2, -0.02, -0.02},
        {-2.675, 2, -2.68, -2.68},
        {9.995, 2, 10.0, 10.0},
        {-9.985, 2, -9.98, -9.99},
        // just under the tie in binary, a tie in 15 digits
        {0.0049999999999999996, 2, 0.0, 0.01},
        // beyond the tie: both round up
        {0.0050001, 2, 0.01, 0.01},
        {0.5, 0, 0.0, 1.0},
        {1.5, 0, 2.0, 2.0},
        {-2.5, 0, -2.0, -3.0},
        {1250, -2, 1200, 1300},
        {1350, -2, 1400, 1400},
        // 15 to 17 significant digits
        {123456789012.345, 2, 123456789012.34, 123456789012.35},
        {0.1 + 0.2, 2, 0.3, 0.3},
        {0.1 + 0.2, 15, 0.3, 0.3},
        {0.12345678901234568, 14, 0.12345678901235, 0.12345678901235},
        {1234567890123456.0, 2, 1234567890123460.0, 1234567890123460.0},
        // 16 significant digits: the 15-digit form has carried already
        {99999999999999.95, 1, 100000000000000.0, 100000000000000.0},
        // huge and tiny
        {1e300, 2, 1e300, 1e300},
        {DBL_MAX, 2, DBL_MAX, DBL_MAX},
        {-DBL_MAX, 0, -DBL_MAX, -DBL_MAX},
        {1e-300, 2, 0.0, 0.0},
        {std::numeric_limits<double>::denorm_min(), 2, 0.0, 0.0},
        {0.0, 2, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vb::roundToDigits(c.x, c.decimals, Rounding::HalfEven), c.halfEven) << c.x << " to " << c.decimals;
        EXPECT_EQ(vb::roundToDigits(c.x, c.decimals, Rounding::HalfAwayFromZero), c.halfAway)
            << c.x << " to " << c.decimals;
    }
}

TEST(Decimal, NonFiniteValuesComeBackAsTheyAre) {
    for (Rounding mode : {Rounding::HalfEven, Rounding::HalfAwayFromZero}) {
        EXPECT_TRUE(std::isnan(vb::roundToDigits(std::nan(""), 2, mode)));
        EXPECT_EQ(vb::roundToDigits(HUGE_VAL, 2, mode), HUGE_VAL);
        EXPECT_EQ(vb::roundToDigits(-HUGE_VAL, 2, mode), -HUGE_VAL);
    }
}

TEST(Decimal, FormHoldsSignificantDigitsWithoutZerosAtEitherEnd) {
    const struct Case {
        double x;
        bool negative;
        const char* digits;
        int point;
        double back;   // toDouble of the form
    } cases[] = {
        {0.0, false, "", 0, 0.0},
        {-0.0, false, "", 0, 0.0},
        {1.0, false, "1", 1, 1.0},
        {-1200.0, true, "12", 4, -1200.0},
        {0.00125, false, "125", -2, 0.00125},
        {0.1 + 0.2, false, "3", 0, 0.3},
        {1234567890123456789.0, false, "123456789012346", 19, 1234567890123460000.0},
        {1e-300, false, "1", -299, 1e-300},
    };
    for (const Case& c : cases) {
        const vb::Decimal d = vb::toDecimal(c.x);
        EXPECT_EQ(d.negative, c.negative) << c.x;
        EXPECT_EQ(d.digits, c.digits) << c.x;
        EXPECT_EQ(d.point, c.point) << c.x;
        EXPECT_EQ(vb::toDouble(d), c.back) << c.x;
    }
    const vb::Decimal d = vb::toDecimal(120.5);
    EXPECT_EQ(d.digit(0), '1');
    EXPECT_EQ(d.digit(3), '5');
    EXPECT_EQ(d.digit(9), '0');
    EXPECT_EQ(d.digit(-1), '0');
    EXPECT_EQ(d.exponent(), 2);
}

// VB's Round and the spreadsheet's ROUND part only at an exact half.
TEST(Decimal, VbRoundIsTheHalfEvenRule) {
    for (double x : {2.675, 1.005, 0.125, -0.005, 10.005, 10.015, -3.3351, 123456789012.345})
        EXPECT_EQ(vb::Round(x, 2), vb::roundToDigits(x, 2, Rounding::HalfEven)) << x;
    // beyond 15 significant digits Round leaves the value as it is
    EXPECT_EQ(vb::Round(1234567890123456.0, 2), 1234567890123456.0);
}
