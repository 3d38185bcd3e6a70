#pragma once
// Helpers shared by the vb sources; not part of the public interface.

#include "platform/vb/decimal.h"
#include "platform/vb/vb.h"
#include <string>

namespace vb::detail {

// Round's rule taken the long way, through the decimal form (the fast path is checked against it).
double roundByDecimal(double x, int digits);

// "&H1F" / "&O17" / "&17" after the '&': VB's Integer then Long reading of the bits.
// Returns false when there are no digits; throws VbError 6 beyond 32 bits.
bool parseRadix(const QChar* p, const QChar* end, const QChar** stop, double* out);

[[noreturn]] void raise(int number);

// Time of day and whole days of a VB date, with the time rounded to the second.
struct DateParts {
    qint64 days = 0;       // days since 1899-12-30
    int seconds = 0;       // 0..86399
};
DateParts splitDate(DateValue d);
DateValue joinDate(qint64 days, double secondsOfDay);
QString dateToString(DateValue d);
QString formatDate(DateValue d, const QString& fmt);

} // namespace vb::detail
