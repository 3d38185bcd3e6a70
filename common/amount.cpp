#include "common/amount.h"

#include "platform/vb/vb.h"

#include <cmath>

namespace common {

// The text every catcher shows, a tool's "失败：" and a window's "错误信息：" among them.
AmountOverflow::AmountOverflow() : std::overflow_error("金额超出可计算的范围（绝对值须小于 9 千万亿）。") {}

QString AmountOverflow::message() const { return QString::fromUtf8(what()); }

QString voucherAmountRangeText() { return QStringLiteral("超出可计算的范围（绝对值须小于 1 万亿）"); }

std::optional<Amount> Amount::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Most amounts are already the double nearest a number of cents (of at most 15 digits):
    // its decimal form is those cents, so they are taken as they are.
    const double cents = value * 100.0;
    if (std::fabs(cents) < 1e15) {
        const long long c = std::llround(cents);
        if (double(c) / 100.0 == value) return Amount(c);
    }
    // Round on the decimal form first: 100 * 2.675 is no tie in binary, 2.675 is one in 15 digits.
    const double scaled = vb::RoundAmount(value) * 100.0;
    if (!(std::fabs(scaled) <= double(kMaxCents))) return std::nullopt;
    return Amount(std::llround(scaled));
}

Amount Amount::of(double value) {
    const std::optional<Amount> a = fromDouble(value);
    if (!a) throw AmountOverflow();
    return *a;
}

std::optional<Amount> Amount::parse(const QString& text) {
    if (text.trimmed().isEmpty()) return Amount();
    double d = 0;
    if (!vb::parseNumber(text, &d)) return std::nullopt;
    return fromDouble(d);
}

bool Amount::isZero(double value) {
    const std::optional<Amount> a = fromDouble(value);
    return a && a->isZero();
}

std::optional<Amount> Amount::sum(Amount a, Amount b) {
    qint64 c = 0;
    if (__builtin_add_overflow(a.cents_, b.cents_, &c) || c > kMaxCents || c < -kMaxCents) return std::nullopt;
    return Amount(c);
}

Amount& Amount::operator+=(Amount other) {
    const std::optional<Amount> s = sum(*this, other);
    if (!s) throw AmountOverflow();
    cents_ = s->cents_;
    return *this;
}

Amount& Amount::operator-=(Amount other) { return *this += -other; }

QString Amount::standardText() const {
    // built backwards from the cents in a small buffer: ledgers write tens of thousands of these
    quint64 v = cents_ < 0 ? quint64(-(cents_ + 1)) + 1 : quint64(cents_);
    char buf[40];
    int n = 0;
    const int fraction = int(v % 100);
    v /= 100;
    buf[n++] = char('0' + fraction % 10);
    buf[n++] = char('0' + fraction / 10);
    buf[n++] = '.';
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) buf[n++] = ',';
        buf[n++] = char('0' + v % 10);
        v /= 10;
        ++digits;
    } while (v > 0);
    if (cents_ < 0) buf[n++] = '-';
    QString out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) out[i] = QLatin1Char(buf[n - 1 - i]);
    return out;
}

} // namespace common
