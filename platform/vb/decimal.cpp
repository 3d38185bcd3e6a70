#include "platform/vb/decimal.h"

#include <charconv>
#include <cmath>

namespace vb {

Decimal toDecimal(double x) {
    Decimal d;
    if (x == 0 || !std::isfinite(x)) return d;
    d.negative = x < 0;
    // 15 significant digits: d.dddddddddddddde±x
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const char* p = buf;
    d.digits.reserve(15);
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') d.digits.push_back(*p);
    int exp = 0;
    if (p < r.ptr) {
        const char* q = p + 1;
        if (q < r.ptr && *q == '+') ++q;
        std::from_chars(q, r.ptr, exp);
    }
    std::size_t end = d.digits.size();
    while (end > 0 && d.digits[end - 1] == '0') --end;
    d.digits.resize(end);
    // The printed form has one digit before its point, Decimal none: 2.675 becomes digits "2675"
    // with point 1.
    d.point = exp + 1;
    return d;
}

double toDouble(const Decimal& d) {
    // A negative value rounded away to nothing therefore returns +0.0, whatever its sign flag.
    if (d.isZero()) return 0.0;
    const std::string s = "0." + d.digits + "e" + std::to_string(d.point);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Only a carry past the largest double leaves the range (tiny values never get here).
    if (r.ec == std::errc::result_out_of_range) v = HUGE_VAL;
    return d.negative ? -v : v;
}

void roundDecimal(Decimal& d, int decimals, Rounding mode) {
    if (d.isZero()) return;
    // Count of leading digits that survive: 2.675 to 2 places keeps 1 + 2 = 3.
    const long keep = static_cast<long>(d.point) + decimals;
    if (keep >= static_cast<long>(d.digits.size())) return;
    // The value is below a tenth of the rounding unit; at keep == 0 it may still round up.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const char next = d.digits[std::size_t(keep)];
    bool up;
    if (next != '5') {
        up = next > '5';
    } else {
        const bool exactHalf = d.digits.size() == static_cast<std::size_t>(keep) + 1;
        if (!exactHalf || mode == Rounding::HalfAwayFromZero) {
            up = true;
        } else {
            const int prev = keep > 0 ? d.digits[std::size_t(keep - 1)] - '0' : 0;
            up = (prev % 2) != 0;
        }
    }
    d.digits.resize(std::size_t(keep));
    if (up) {
        long i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9') {
            d.digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[std::size_t(i)];
        } else {
            // All kept digits were nines: 9.99 to 1 place turns "00" into "100" with point 2,
            // which is 10.
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    std::size_t end = d.digits.size();
    while (end > 0 && d.digits[end - 1] == '0') --end;
    d.digits.resize(end);
}

double roundToDigits(double x, int decimals, Rounding mode) {
    if (x == 0 || !std::isfinite(x)) return x;
    Decimal d = toDecimal(x);
    roundDecimal(d, decimals, mode);
    // The 15-digit form of the largest doubles lies beyond them: those keep their value.
    const double r = toDouble(d);
    return std::isfinite(r) ? r : x;
}

} // namespace vb
