// The amount type: one rounding rule from doubles and text, one zero rule, sums refused
// rather than wrapped when they leave the range.

#include "common/amount.h"
#include "platform/vb/vb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

using common::Amount;

// Pins the money type, which holds whole cents in a 64-bit integer, against the vb functions and
// literal tables. Doubles and text enter through fromDouble, of and parse, where ties go to the
// even cent: 0.015 and 0.025 both give 2. Input that cannot be held comes back as an empty
// optional, or as AmountOverflow from of and the compound operators. The later cases cover exact
// sums, the limit at kMaxCents and the text form.
TEST(Amount, FromDoubleRoundsAsVbRoundAmount) {
    const struct Case {
        double value;
        qint64 cents;
    } cases[] = {
        {0, 0},          {-0.0, 0},        {1, 100},          {0.005, 0},     {-0.005, 0},
        {0.015, 2},      {0.025, 2},       {2.675, 268},      {1.005, 100},   {10.005, 1000},
        {10.015, 1002},  {-3.3351, -334},  {0.0051, 1},       {-0.0051, -1},  {0.1 + 0.2, 30},
        {123456789012.345, 12345678901234}, {999999999999.99, 99999999999999}, {1e-300, 0},
    };
    for (const Case& c : cases) {
        const std::optional<Amount> a = Amount::fromDouble(c.value);
        ASSERT_TRUE(a) << c.value;
        EXPECT_EQ(a->cents(), c.cents) << c.value;
        EXPECT_EQ(a->toDouble(), vb::RoundAmount(c.value)) << c.value;
    }
}

// Whole cents are taken without the decimal form; the values beside them (one ulp off, a
// third decimal) still round on it, as VB's Round does.
TEST(Amount, FromDoubleAgreesWithVbRoundNearWholeCents) {
    // The fixed seed makes each run draw the same values. It must not be 0, because xorshift would
    // then yield 0 for ever.
    std::uint64_t seed = 88172645463325252ull;
    auto next = [&] { seed ^= seed << 13; seed ^= seed >> 7; seed ^= seed << 17; return seed; };
    for (int i = 0; i < 20000; ++i) {
        // Drawing the digit count first spreads the values over magnitudes; a plain draw below
        // 10^15 would almost never give small amounts.
        const int digits = 1 + int(next() % 15);
        const qint64 cents = qint64(next() % qint64(std::pow(10.0, digits))) * ((next() & 1) ? 1 : -1);
        const double exact = double(cents) / 100.0;
        // For 1234 cents this tries 12.34, its two neighbouring doubles, the near-tie 12.345,
        // 12.3351 and the three-decimal 1.234.
        for (double v : {exact, std::nextafter(exact, HUGE_VAL), std::nextafter(exact, -HUGE_VAL), exact + 0.005,
                         exact - 0.0049, double(cents) / 1000.0}) {
            const std::optional<Amount> a = Amount::fromDouble(v);
            ASSERT_TRUE(a) << v;
            EXPECT_EQ(a->cents(), std::llround(vb::RoundAmount(v) * 100.0)) << std::setprecision(17) << v;
        }
    }
}

TEST(Amount, FromDoubleRefusesWhatHasNoCents) {
    // 1e16 is 10^18 cents: it would fit qint64 but passes kMaxCents, which is 9 * 10^17.
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e16, -1e16, std::numeric_limits<double>::max()}) {
        EXPECT_FALSE(Amount::fromDouble(v)) << v;
        EXPECT_THROW(Amount::of(v), common::AmountOverflow) << v;
    }
    // This is exactly kMaxCents, so the limit itself is accepted.
    EXPECT_TRUE(Amount::fromDouble(9e15));
}

// The zero rule agrees with the rounding: whatever rounds to 0.00 is zero, ties included.
TEST(Amount, ZeroIsWhatRoundsToZero) {
    const struct Case {
        double value;
        bool zero;
    } cases[] = {{0, true},        {-0.0, true},      {0.004, true},     {0.005, true},  {-0.005, true},
                 {0.0049999, true}, {0.0050001, false}, {0.0051, false},  {-0.0051, false}, {0.015, false},
                 {0.01, false},    {1e-300, true},    {std::nan(""), false}, {HUGE_VAL, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Amount::isZero(c.value), c.zero) << c.value;
        // NaN and infinity are only required not to be zero; the rounding is not asked about them.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(Amount::isZero(c.value), vb::RoundAmount(c.value) == 0) << c.value;
        }
    }
}

TEST(Amount, ParsesTextAsVbReadsNumbers) {
    const struct Case {
        const char* text;
        bool ok;
        qint64 cents;
    } cases[] = {
        {"", true, 0},          {"  ", true, 0},         {"12", true, 1200},      {"1,000.50", true, 100050},
        {"-0.125", true, -12},  {"(12)", true, -1200},   {"¥3.5", true, 350},     {" 2.675 ", true, 268},
        {"1e3", true, 100000},  {"abc", false, 0},       {"1..2", false, 0},      {"12-", false, 0},
        {"1e20", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<Amount> a = Amount::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(bool(a), c.ok) << c.text;
        // The cents column counts only for rows that must parse; the 0 in refused rows is a
        // filler.
        if (a && c.ok) {
            EXPECT_EQ(a->cents(), c.cents) << c.text;
        }
    }
}

TEST(Amount, SumsAreExactAndRefusedBeyondTheRange) {
    Amount total;
    // Ten additions of the double 0.1 give 0.9999999999999999, while ten times 10 cents is exactly
    // 100.
    for (int i = 0; i < 10; ++i) total += Amount::of(0.1);
    EXPECT_EQ(total, Amount::fromCents(100));
    EXPECT_EQ(total.toDouble(), 1.0);
    total -= Amount::of(1.0);
    EXPECT_TRUE(total.isZero());

    const Amount max = Amount::fromCents(Amount::kMaxCents);
    EXPECT_FALSE(Amount::sum(max, Amount::fromCents(1)));
    EXPECT_FALSE(Amount::sum(-max, Amount::fromCents(-1)));
    EXPECT_EQ(Amount::sum(max, -max), Amount());
    // fromCents takes a count above kMaxCents, so sum must also refuse where the plain integer
    // addition would overflow.
    EXPECT_FALSE(Amount::sum(Amount::fromCents(std::numeric_limits<qint64>::max()), Amount::fromCents(1)));

    Amount a = max;
    EXPECT_THROW(a += Amount::fromCents(1), common::AmountOverflow);
    EXPECT_EQ(a, max);   // unchanged by the refused sum
    // Subtracting minus one cent adds one, so the upper limit has to hold for -= too.
    EXPECT_THROW(a -= -Amount::fromCents(1), common::AmountOverflow);
    EXPECT_LT(Amount::fromCents(-1), Amount());
}

// The "Standard" text equals VB's Format for the amounts the pages show, the largest ones too.
TEST(Amount, StandardTextAsVbFormat) {
    const struct {
        qint64 cents;
        const char* text;
    } cases[] = {{0, "0.00"},          {5, "0.05"},           {-50, "-0.50"},          {123450, "1,234.50"},
                 {-125000, "-1,250.00"}, {100000000, "1,000,000.00"}, {99999, "999.99"},
                 {-Amount::kMaxCents, "-9,000,000,000,000,000.00"}};
    for (const auto& c : cases) {
        const Amount a = Amount::fromCents(c.cents);
        EXPECT_EQ(a.standardText(), QString::fromUtf8(c.text)) << c.cents;
        // Only amounts below 1,000,000,000.00 are compared with vb::Format; the kMaxCents row
        // rests on its literal text.
        if (qAbs(c.cents) < 100'000'000'000) {
            EXPECT_EQ(a.standardText(), vb::Format(a.toDouble(), QStringLiteral("Standard"))) << c.cents;
        }
    }
}
