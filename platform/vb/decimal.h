#pragma once
// The one decimal form of a double the system rounds and prints by: its 15 significant
// digits, as VB and spreadsheets show a number. Rounding works on that form, so 2.675 is
// the tie it looks like rather than the 2.67499999... the binary value holds.
//
// Two rules, each where its program uses it: half to even for VB's Round (and so for
// amounts), half away from zero for VB's Format and the spreadsheet's ROUND and number
// formats.

#include <string>

namespace vb {

enum class Rounding { HalfEven, HalfAwayFromZero };

// value = 0.digits x 10^point. digits has no leading or trailing zeros; empty digits is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
    // The i-th significant digit from the first (0-based), '0' beyond the stored ones.
    char digit(int i) const { return i >= 0 && i < int(digits.size()) ? digits[std::size_t(i)] : '0'; }
    // The power of ten of the first digit (scientific notation's exponent).
    int exponent() const { return point - 1; }
};

// The 15-significant-digit form; zero, infinities and NaN give zero (check them first).
Decimal toDecimal(double x);
// The double nearest the decimal; zero is +0.0, beyond the largest double an infinity.
double toDouble(const Decimal& d);
// Rounds to `decimals` places after the point (negative: to tens, hundreds, ...).
void roundDecimal(Decimal& d, int decimals, Rounding mode);
// x rounded to `decimals` places on its decimal form, as the nearest double. A value with
// no digit beyond the place comes back as its 15-digit form (a value whose form lies beyond
// the largest double as it is); zero, infinities and NaN as they are.
double roundToDigits(double x, int decimals, Rounding mode);

} // namespace vb
