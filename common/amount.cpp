#include "common/amount.h"

#include "platform/vb/vb.h"

#include <cmath>

namespace common {

AmountOverflow::AmountOverflow() : std::overflow_error("amount out of range") {}

QString AmountOverflow::message() const {
    return QStringLiteral("金额超出可计算的范围（绝对值须小于 9 千万亿）。");
}

std::optional<Amount> Amount::fromDouble(double value) {
    if (!std::isfinite(value)) return std::nullopt;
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
    const quint64 v = cents_ < 0 ? quint64(-(cents_ + 1)) + 1 : quint64(cents_);
    const QString whole = QString::number(v / 100);
    QString out;
    out.reserve(whole.size() + whole.size() / 3 + 4);
    if (cents_ < 0) out += QLatin1Char('-');
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char(',');
        out += whole[i];
    }
    out += QLatin1Char('.');
    out += QLatin1Char(char('0' + v % 100 / 10));
    out += QLatin1Char(char('0' + v % 10));
    return out;
}

} // namespace common
