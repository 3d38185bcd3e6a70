// Numbers: rounding and printing (on the decimal form of decimal.h), Val, numeric text, amounts.

#include "platform/vb/vb_internal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vb {
namespace detail {

void raise(int number) {
    throw VbError(number);
}

bool parseRadix(const QChar* p, const QChar* end, const QChar** stop, double* out) {
    int base = 8;
    if (p < end && (p->unicode() == 'H' || p->unicode() == 'h')) {
        base = 16;
        ++p;
    } else if (p < end && (p->unicode() == 'O' || p->unicode() == 'o')) {
        ++p;
    }
    quint64 value = 0;
    int count = 0;
    for (; p < end; ++p) {
        const char16_t c = p->unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            raise(6);
        ++count;
    }
    if (stop)
        *stop = p;
    if (count == 0)
        return false;
    // Like VB's literals: up to 16 bits is an Integer, up to 32 bits a Long.
    if (value <= 0xFFFF)
        *out = static_cast<qint16>(static_cast<quint16>(value));
    else
        *out = static_cast<qint32>(static_cast<quint32>(value));
    return true;
}

namespace {

bool isBlank(char16_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0xA0;
}

bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }

// Reads "digits[.digits][E[+-]digits]" (E may be D as in VB) into an ASCII buffer.
// Commas in the integer part are skipped when allowCommas. Returns the end of the
// number; mantissaDigits counts digits seen before the exponent.
const QChar* scanDecimal(const QChar* p, const QChar* end, bool allowCommas, std::string* buf,
                         int* mantissaDigits) {
    int digits = 0;
    while (p < end) {
        const char16_t c = p->unicode();
        if (isDigit(c)) {
            buf->push_back(static_cast<char>(c));
            ++digits;
        } else if (allowCommas && c == ',' && digits > 0) {
            // grouping is not checked, as VB does not check it either
        } else {
            break;
        }
        ++p;
    }
    if (p < end && p->unicode() == '.') {
        buf->push_back('.');
        ++p;
        while (p < end && isDigit(p->unicode())) {
            buf->push_back(static_cast<char>(p->unicode()));
            ++digits;
            ++p;
        }
    }
    *mantissaDigits = digits;
    if (digits > 0 && p < end) {
        const char16_t c = p->unicode();
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
            const QChar* q = p + 1;
            std::string exp = "e";
            if (q < end && (q->unicode() == '+' || q->unicode() == '-')) {
                exp.push_back(static_cast<char>(q->unicode()));
                ++q;
            }
            if (q < end && isDigit(q->unicode())) {
                while (q < end && isDigit(q->unicode())) {
                    exp.push_back(static_cast<char>(q->unicode()));
                    ++q;
                }
                buf->append(exp);
                p = q;
            }
        }
    }
    return p;
}

// from_chars with VB's outcome: overflow is reported, underflow is zero.
bool convert(const std::string& buf, double* out, bool* overflow) {
    double v = 0;
    const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    *overflow = false;
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched; tell the huge from the tiny by the exponent sign.
        const auto e = buf.find('e');
        if (e != std::string::npos && e + 1 < buf.size() && buf[e + 1] == '-') {
            *out = 0;
            return true;
        }
        *overflow = true;
        return false;
    }
    if (r.ec != std::errc())
        return false;
    *out = v;
    return true;
}

} // namespace

double roundByDecimal(double x, int digits) {
    const Decimal d = toDecimal(x);
    if (d.isZero())
        return 0.0;
    // Beyond 15 significant digits there is nothing to round; otherwise the result is the
    // double nearest the rounded decimal, so Round(0.1 + 0.2, 2) is exactly 0.3.
    if (static_cast<long>(d.point) + digits >= 15)
        return x;
    return roundToDigits(x, digits, Rounding::HalfEven);
}

} // namespace detail

using namespace detail;

double Round(double x, int digits) {
    if (digits < 0)
        raise(5);
    if (!std::isfinite(x))
        return x;
    // Fast path: away from a half, rounding the binary value decides as the decimal form
    // would. The margin covers the gap between x and its 15-digit form (< 1e-14 relative).
    static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (digits <= 8) {
        const double scaled = x * kPow10[digits];
        const double a = std::fabs(scaled);
        if (a < 1e13) {
            const double frac = a - std::floor(a);
            if (std::fabs(frac - 0.5) > 1e-12 + a * 1e-13) {
                const double r = std::round(scaled);
                return r == 0 ? 0.0 : r / kPow10[digits];
            }
        }
    }
    return roundByDecimal(x, digits);
}

double RoundAmount(double x) { return Round(x, 2); }
double RoundQuantity(double x) { return Round(x, 4); }
double Fix(double x) { return std::trunc(x); }
double Int(double x) { return std::floor(x); }

namespace {
qint64 toCents(double amount) {
    const double r = Round(amount, 2) * 100.0;
    if (!(std::fabs(r) < 9.0e17))
        raise(6);
    return std::llround(r);
}
} // namespace

void AmountSum::add(double amount) { cents_ += toCents(amount); }
void AmountSum::subtract(double amount) { cents_ -= toCents(amount); }
double AmountSum::value() const { return static_cast<double>(cents_) / 100.0; }

QString numberToString(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // A whole number of at most 15 digits prints as its digits: codes and counts, read by the
    // million, need not go through the decimal form.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
    }
    const Decimal d = toDecimal(v);
    if (d.isZero())
        return QStringLiteral("0");
    std::string out;
    if (d.negative)
        out.push_back('-');
    const int exp = d.point - 1;
    if (exp < -4 || exp >= 15) {
        // As VB prints them: 1E+15, 1.5E-07 (at least two exponent digits).
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            out.push_back('.');
            out.append(d.digits, 1, std::string::npos);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        out.append(e);
    } else if (d.point <= 0) {
        out.append("0.");
        out.append(static_cast<size_t>(-d.point), '0');
        out.append(d.digits);
    } else if (d.point >= static_cast<int>(d.digits.size())) {
        out.append(d.digits);
        out.append(d.point - d.digits.size(), '0');
    } else {
        out.append(d.digits, 0, d.point);
        out.push_back('.');
        out.append(d.digits, d.point, std::string::npos);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString Str(double v) {
    // VB's Str drops the zero before the point: Str(0.5) = " .5", Str(-0.5) = "-.5".
    QString s = numberToString(v);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    if (!s.startsWith(QLatin1Char('-')))
        s.prepend(QLatin1Char(' '));
    return s;
}

double Val(const QString& s) {
    // Blanks are dropped anywhere before the number is read: Val(" 12 34") = 1234.
    QString compact;
    compact.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u != ' ' && u != '\t' && u != '\n')
            compact.append(c);
    }
    const QChar* p = compact.constData();
    const QChar* end = p + compact.size();
    if (p < end && p->unicode() == '&') {
        double v = 0;
        return parseRadix(p + 1, end, nullptr, &v) ? v : 0.0;
    }
    std::string buf;
    if (p < end && (p->unicode() == '-' || p->unicode() == '+')) {
        if (p->unicode() == '-')
            buf.push_back('-');
        ++p;
    }
    int digits = 0;
    scanDecimal(p, end, false, &buf, &digits);
    if (digits == 0)
        return 0.0;
    double v = 0;
    bool overflow = false;
    if (!convert(buf, &v, &overflow))
        raise(overflow ? 6 : 13);
    return v;
}

bool parseNumber(const QString& s, double* out) {
    const QChar* p = s.constData();
    const QChar* end = p + s.size();
    while (p < end && isBlank(p->unicode()))
        ++p;
    while (end > p && isBlank((end - 1)->unicode()))
        --end;
    if (p == end)
        return false;
    bool negative = false;
    // Accounting negatives: "(1,234.50)".
    if (p->unicode() == '(' && (end - 1)->unicode() == ')') {
        negative = true;
        ++p;
        --end;
        while (p < end && isBlank(p->unicode()))
            ++p;
        while (end > p && isBlank((end - 1)->unicode()))
            --end;
    }
    auto skipCurrency = [&] {
        if (p < end && (p->unicode() == 0x00A5 || p->unicode() == 0xFFE5)) {
            ++p;
            while (p < end && isBlank(p->unicode()))
                ++p;
        }
    };
    skipCurrency();
    if (p < end && (p->unicode() == '-' || p->unicode() == '+')) {
        if (p->unicode() == '-') {
            if (negative)
                return false;
            negative = true;
        }
        ++p;
        while (p < end && isBlank(p->unicode()))
            ++p;
        skipCurrency();
    }
    if (p == end)
        return false;
    double v = 0;
    if (p->unicode() == '&') {
        const QChar* stop = nullptr;
        try {
            if (!parseRadix(p + 1, end, &stop, &v) || stop != end)
                return false;
        } catch (const VbError&) {
            return false;
        }
    } else {
        std::string buf;
        int digits = 0;
        const QChar* stop = scanDecimal(p, end, true, &buf, &digits);
        if (digits == 0 || stop != end)
            return false;
        bool overflow = false;
        if (!convert(buf, &v, &overflow))
            return false;
    }
    if (out)
        *out = negative ? -v : v;
    return true;
}

} // namespace vb
