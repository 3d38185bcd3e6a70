#pragma once
// The system's amount: whole cents, exact. A double from a cell becomes an amount once, by
// VB's Round to two decimals (half to even on the 15-digit form, as vb::RoundAmount), and
// goes back to a double only for a cell or a lookup table. Sums of amounts never drift.

#include <QString>
#include <QtGlobal>

#include <optional>
#include <stdexcept>

namespace common {

// The largest magnitude of the amount of a voucher line, in either format, and the one check
// of it: below it the cents of an amount stay exact in the double a workbook cell or a
// database column holds, and the sums of a book stay far inside an Amount. The readers of
// either format, the voucher entry and the conversions refuse the same values.
constexpr double kMaxVoucherAmount = 1e12;
// Whether a voucher line may hold `value` (NaN and the infinities may not).
constexpr bool voucherAmountFits(double value) { return value < kMaxVoucherAmount && value > -kMaxVoucherAmount; }
// What a message says of a value beyond it.
QString voucherAmountRangeText();

// A sum or conversion beyond the amounts the system computes with.
class AmountOverflow : public std::overflow_error {
public:
    AmountOverflow();
    QString message() const;
};

class Amount {
public:
    // The largest magnitude in cents: far beyond any book, well inside qint64.
    static constexpr qint64 kMaxCents = 900'000'000'000'000'000;

    constexpr Amount() = default;
    static constexpr Amount fromCents(qint64 cents) { return Amount(cents); }
    // The double rounded to cents by VB's Round; none for NaN, infinities and magnitudes
    // whose cents pass kMaxCents.
    static std::optional<Amount> fromDouble(double value);
    // As fromDouble, for a value already checked to be in range; throws AmountOverflow
    // otherwise.
    static Amount of(double value);
    // Text as VB reads a number (vb::parseNumber: "1,000.50", "¥12", "(12)"); blank text is
    // zero. None for any other text or an amount out of range.
    static std::optional<Amount> parse(const QString& text);

    // The one zero rule: an amount is zero when it rounds to 0.00, so 0.005 (a tie, rounded
    // to the even 0.00) is zero and 0.0051 is not.
    static bool isZero(double value);

    constexpr qint64 cents() const { return cents_; }
    double toDouble() const { return double(cents_) / 100.0; }
    // The "Standard" number format straight from the cents (1,234.50, -0.50): the database
    // pages format hundreds of thousands of amounts.
    QString standardText() const;
    constexpr bool isZero() const { return cents_ == 0; }

    // Checked sum: none when it passes kMaxCents.
    static std::optional<Amount> sum(Amount a, Amount b);
    // Checked, throwing AmountOverflow; the amount stays as it was then.
    Amount& operator+=(Amount other);
    Amount& operator-=(Amount other);
    Amount operator+(Amount other) const { Amount r = *this; return r += other; }
    Amount operator-(Amount other) const { Amount r = *this; return r -= other; }
    constexpr Amount operator-() const { return Amount(-cents_); }

    constexpr bool operator==(const Amount&) const = default;
    constexpr auto operator<=>(const Amount&) const = default;

private:
    constexpr explicit Amount(qint64 cents) : cents_(cents) {}
    qint64 cents_ = 0;
};

// A voucher line's amount rounded to cents, or none beyond what a voucher line may hold.
inline std::optional<Amount> voucherAmount(double value) {
    return voucherAmountFits(value) ? Amount::fromDouble(value) : std::nullopt;
}

} // namespace common
