// Dates: VB's serial numbers (1899-12-30 = 0) and the date text this system reads and shows.

#include "platform/vb/vb_internal.h"

#include <QTime>
#include <cmath>

namespace vb {
namespace detail {

namespace {
// Turns VB date serials into calendar days and clock seconds and back, and reads and shows dates
// as text. splitDate and joinDate are the pair the rest builds on: whole days count from kEpoch,
// and the time is a fraction of 86400 seconds that points away from zero on negative days. For
// text, parseDate moves a Scanner over the string, trying parseDatePart first and then parseTime.
// A serial out of range raises 6 and unusable date parts raise 5, but parseDate answers bad text
// with false.
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMinDay = -657434;    // 100-01-01
constexpr qint64 kMaxDay = 2958465;    // 9999-12-31

// C++ division cuts toward zero, while months and seconds need rounding down: -1 / 12 is 0, but
// floorDiv(-1, 12) is -1, which leaves a remainder of 11.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

// Negative serials keep the time as a positive fraction: -1.25 is 1899-12-29 06:00.
DateParts splitDate(DateValue d) {
    DateParts parts;
    if (!(d > -657435.0 && d < 2958466.0))    // outside 100-01-01 .. 9999-12-31, or NaN
        raise(6);
    const double whole = std::trunc(d);
    // Rounding to whole seconds hides the error of the binary fraction, but it can reach 86400.
    // That is carried into the next day, so seconds stays within 0 to 86399.
    qint64 secs = std::llround(std::fabs(d - whole) * 86400.0);
    parts.days = static_cast<qint64>(whole);
    if (secs >= 86400) {
        secs -= 86400;
        ++parts.days;
    }
    parts.seconds = static_cast<int>(secs);
    return parts;
}

// The inverse of splitDate: day -1 at 21600 seconds gives -1 - 0.25 = -1.25. Adding the fraction
// on a negative day would name another time.
DateValue joinDate(qint64 days, double secondsOfDay) {
    const double frac = secondsOfDay / 86400.0;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

// The hour is not padded: 0.25 shows as "6:00:00" and -1.25 as "1899-12-29 6:00:00". Serial 0
// shows as "0:00:00", since day 0 counts as having no date.
QString dateToString(DateValue d) {
    const DateParts p = splitDate(d);
    const QDate date = kEpoch.addDays(p.days);
    QString out;
    // A pure time shows only the time; midnight shows only the date.
    if (p.days != 0) {
        out = QString::number(date.year()) + QLatin1Char('-') + QString::number(date.month()) +
              QLatin1Char('-') + QString::number(date.day());
        if (p.seconds == 0)
            return out;
        out += QLatin1Char(' ');
    }
    out += QString::number(p.seconds / 3600) + QLatin1Char(':') +
           QStringLiteral("%1:%2")
               .arg(p.seconds / 60 % 60, 2, 10, QLatin1Char('0'))
               .arg(p.seconds % 60, 2, 10, QLatin1Char('0'));
    return out;
}

} // namespace detail

using namespace detail;

DateValue DateSerial(int year, int month, int day) {
    // Two-digit years as VB reads them: 0-29 are 2000-2029, 30-99 are 1930-1999.
    qint64 y = year;
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    // Months are counted from year 0 so that any month number carries into the year: month 0 of
    // 2024 gives 24287, which is year 2023 and month 12.
    const qint64 months = y * 12 + (static_cast<qint64>(month) - 1);
    const qint64 ny = floorDiv(months, 12);
    const int nm = static_cast<int>(months - ny * 12) + 1;
    // One spare year is let through at either end because day may lead back into range:
    // LastDayOfMonth(9999, 12) starts from 10000-01-01 and takes day 0. The check on days below
    // decides.
    if (ny < 100 - 1 || ny > 9999 + 1)
        raise(5);
    const qint64 first = kEpoch.daysTo(QDate(static_cast<int>(ny), nm, 1));
    const qint64 days = first + static_cast<qint64>(day) - 1;
    if (days < kMinDay || days > kMaxDay)
        raise(5);
    return static_cast<double>(days);
}

// Parts may be negative or too large; the total is split again, so 25 hours become day 1 at 1:00.
DateValue TimeSerial(int hour, int minute, int second) {
    const qint64 total = static_cast<qint64>(hour) * 3600 + static_cast<qint64>(minute) * 60 + second;
    const qint64 days = floorDiv(total, 86400);
    return joinDate(days, static_cast<double>(total - days * 86400));
}

QDate toQDate(DateValue d) { return kEpoch.addDays(splitDate(d).days); }

DateValue fromQDate(const QDate& d) {
    if (!d.isValid())
        raise(5);
    return static_cast<double>(kEpoch.daysTo(d));
}

QDateTime toQDateTime(DateValue d) {
    const DateParts p = splitDate(d);
    return QDateTime(kEpoch.addDays(p.days), QTime(0, 0).addSecs(p.seconds));
}

// Milliseconds are kept in the fraction, though splitDate rounds them to seconds when the serial
// is read.
DateValue fromQDateTime(const QDateTime& dt) {
    if (!dt.isValid())
        raise(5);
    return joinDate(kEpoch.daysTo(dt.date()), dt.time().msecsSinceStartOfDay() / 1000.0);
}

int Year(DateValue d) { return toQDate(d).year(); }
int Month(DateValue d) { return toQDate(d).month(); }
int Day(DateValue d) { return toQDate(d).day(); }
// Qt counts Monday as 1 and Sunday as 7; this gives VB's Sunday 1 to Saturday 7.
int Weekday(DateValue d) { return toQDate(d).dayOfWeek() % 7 + 1; }

// Day 0 of the next month is the last day of this one: (2024, 2) becomes DateSerial(2024, 3, 0),
// which is February 29.
DateValue LastDayOfMonth(int year, int month) { return DateSerial(year, month + 1, 0); }
int DaysInMonth(int year, int month) { return Day(LastDayOfMonth(year, month)); }

DateValue Now() { return fromQDateTime(QDateTime::currentDateTime()); }
DateValue Today() { return fromQDate(QDate::currentDate()); }

namespace {

class Scanner {
public:
    Scanner(const QChar* p, const QChar* end) : p_(p), end_(end) {}
    bool atEnd() const { return p_ == end_; }
    // 0 stands for the end of the text, so take() fails there for any real character.
    char16_t peek() const { return p_ < end_ ? p_->unicode() : 0; }
    bool take(char16_t c) {
        if (peek() == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool takeText(QLatin1String t) {
        if (end_ - p_ >= t.size() && QStringView(p_, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
            p_ += t.size();
            return true;
        }
        return false;
    }
    // Digits between min and max in count; the count read is returned via len.
    bool number(int minLen, int maxLen, int* value, int* len = nullptr) {
        int n = 0, v = 0;
        while (p_ < end_ && p_->unicode() >= '0' && p_->unicode() <= '9') {
            // One digit too many is a failure, not a stopping point, so a five-digit year is
            // refused. After a failure the position has moved and *value is untouched; a caller
            // that goes on must reset with setPos.
            if (++n > maxLen)
                return false;
            v = v * 10 + (p_->unicode() - '0');
            ++p_;
        }
        if (n < minLen)
            return false;
        *value = v;
        if (len)
            *len = n;
        return true;
    }
    void skipBlanks() {
        while (p_ < end_ && (p_->unicode() == ' ' || p_->unicode() == '\t' || p_->unicode() == 0x3000))
            ++p_;
    }
    const QChar* pos() const { return p_; }
    void setPos(const QChar* p) { p_ = p; }

private:
    const QChar* p_;
    const QChar* end_;
};

// "H:M[:S]" with an optional AM/PM after or 上午/下午 before.
bool parseTime(Scanner& s, int* seconds) {
    int pm = -1;
    const QChar* start = s.pos();
    if (s.take(0x4E0A) && s.take(0x5348))            // 上午
        pm = 0;
    else
        s.setPos(start);
    // The first character may match without the second, so a half-read marker is undone by going
    // back to start.
    if (pm < 0 && s.take(0x4E0B) && s.take(0x5348))  // 下午
        pm = 1;
    else if (pm < 0)
        s.setPos(start);
    s.skipBlanks();
    int h = 0, m = 0, sec = 0;
    if (!s.number(1, 2, &h) || !s.take(':') || !s.number(1, 2, &m))
        return false;
    if (s.take(':') && !s.number(1, 2, &sec))
        return false;
    s.skipBlanks();
    if (pm < 0) {
        // The longer text comes first; trying "A" before "AM" would leave the "M" behind and fail
        // the whole parse.
        if (s.takeText(QLatin1String("AM")) || s.takeText(QLatin1String("A")))
            pm = 0;
        else if (s.takeText(QLatin1String("PM")) || s.takeText(QLatin1String("P")))
            pm = 1;
    }
    if (pm >= 0) {
        if (h < 1 || h > 12)
            return false;
        // 12 AM becomes 0 and 12 PM stays 12, while 1 to 11 PM gain 12.
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || m > 59 || sec > 59)
        return false;
    *seconds = h * 3600 + m * 60 + sec;
    return true;
}

bool parseDatePart(Scanner& s, int* y, int* m, int* d) {
    int len = 0;
    if (!s.number(4, 4, y, &len))
        return false;
    const char16_t sep = s.peek();
    if (sep == '-' || sep == '/' || sep == '.') {
        s.take(sep);
        // The second separator must be the same as the first, so "2024-3/5" is refused.
        return s.number(1, 2, m) && s.take(sep) && s.number(1, 2, d);
    }
    // 2024年3月5日, the month and the day padded to a width by blanks as well as by zeros
    // (2024年 3月 5日)
    if (!s.take(0x5E74)) return false;
    s.skipBlanks();
    if (!s.number(1, 2, m) || !s.take(0x6708)) return false;
    s.skipBlanks();
    return s.number(1, 2, d) && s.take(0x65E5);
}

} // namespace

bool parseDate(const QString& text, DateValue* out) {
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    Scanner s(p, end);
    s.skipBlanks();
    const QChar* start = s.pos();
    int y = 0, m = 0, d = 0, seconds = 0;
    bool haveDate = parseDatePart(s, &y, &m, &d);
    bool haveTime = false;
    if (haveDate) {
        // The month is tested before daysInMonth() so that the QDate asked is a valid one.
        if (m < 1 || m > 12 || y < 100 || d < 1 || d > QDate(y, m, 1).daysInMonth())
            return false;
        const QChar* afterDate = s.pos();
        s.skipBlanks();
        if (s.pos() != afterDate || !s.atEnd()) {
            // Without blanks, only the Chinese morning or afternoon marker may follow the date
            // directly.
            if (s.pos() == afterDate && s.peek() != 0x4E0A && s.peek() != 0x4E0B)
                return false;        // a time must be set apart from the date
            if (!s.atEnd()) {
                haveTime = parseTime(s, &seconds);
                if (!haveTime)
                    return false;
            }
        }
    } else {
        // No date was found, so the same text is read again from the start as a time alone; it
        // lands on day 0.
        s.setPos(start);
        haveTime = parseTime(s, &seconds);
        if (!haveTime)
            return false;
    }
    s.skipBlanks();
    if (!s.atEnd())
        return false;
    // A null out only checks the text, as IsDate does.
    if (out) {
        const qint64 days = haveDate ? kEpoch.daysTo(QDate(y, m, d)) : 0;
        *out = joinDate(days, seconds);
    }
    return true;
}

} // namespace vb
