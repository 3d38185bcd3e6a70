#include "accounting/period.h"

namespace accounting {

namespace {

// The value of the leading digits after any blanks; 0 when there are none.
int leadingNumber(const QString& part) {
    qsizetype i = 0;
    while (i < part.size() && part[i] == QLatin1Char(' ')) ++i;
    int v = 0;
    for (; i < part.size() && part[i] >= QLatin1Char('0') && part[i] <= QLatin1Char('9'); ++i) v = v * 10 + (part[i].unicode() - '0');
    return v;
}

} // namespace

YearMonth readPeriodLabel(PeriodLabel kind, const QString& text, YearMonth fallback) {
    const bool span = kind == PeriodLabel::Span;
    YearMonth m{leadingNumber(text.mid(span ? 4 : 0, 4)), leadingNumber(text.mid(span ? 25 : 7, 2))};
    if (m.year <= 0) m.year = fallback.year;
    if (m.month < 1 || m.month > 12) m.month = fallback.month;
    return m;
}

} // namespace accounting
