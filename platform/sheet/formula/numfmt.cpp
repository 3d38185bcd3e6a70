// Numbers, dates and text as spreadsheets show and read them.

#include "platform/sheet/formula/program.h"
#include "platform/vb/decimal.h"

#include <charconv>
#include <cmath>

namespace sheet::formula {

namespace {

// Counts days from 1970-01-01. January and February are counted with the year before, which puts
// the leap day at the end of a year that starts in March; an era is 400 years or 146097 days. For
// 1900-03-01: era 4, yoe 300, doy 0, doe 109572, result 584388 + 109572 - 719468 = -25508. d is
// simply added, so 30 February lands in March.
long long daysFromCivil(long long y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int* y, int* m, int* d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Taking out the leap days first keeps the last day of an era in its last year: doe 146096
    // gives (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// The day that is serial 0, so that 1 January 1900 gets serial 1.
const long long kBase1900 = daysFromCivil(1899, 12, 31);
const long long kMar1900 = daysFromCivil(1900, 3, 1);
// In this system 1 January 1904 is itself serial 0. The same day is serial 1462 in the 1900
// system, hence the 1462 taken off the upper limit elsewhere.
const long long kBase1904 = daysFromCivil(1904, 1, 1);
constexpr double kMaxSerial1900 = 2958465; // 9999-12-31

bool isAsciiDigits(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    return true;
}

// Accepts h:m or h:m:s with one or two digits each and hours up to 23, so the result stays below
// 1. 6:30 gives 23400 / 86400, about 0.2708.
bool parseTime(QStringView t, double* frac) {
    const auto parts = t.split(u':');
    if (parts.size() < 2 || parts.size() > 3) return false;
    int v[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!isAsciiDigits(parts[i]) || parts[i].size() > 2) return false;
        v[i] = parts[i].toInt();
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return false;
    *frac = (v[0] * 3600 + v[1] * 60 + v[2]) / 86400.0;
    return true;
}

// Takes a four-digit year, month and day split by '-', '/' or the Chinese date characters, with an
// optional time after the first blank. 2024年3月5日 is first rewritten to 2024-3-5. *out is written
// only on success, so parseNumberText() can go on to other readings.
bool parseDateText(const QString& in, bool date1904, double* out) {
    QString t = in;
    QString timePart;
    const int sp = static_cast<int>(t.indexOf(u' '));
    if (sp > 0) {
        timePart = t.mid(sp + 1).trimmed();
        t = t.left(sp);
    }
    if (t.contains(u'年')) {
        t.replace(u'年', u'-').replace(u'月', u'-');
        if (t.endsWith(u'日')) t.chop(1);
    }
    const QChar sep = t.contains(u'-') ? u'-' : u'/';
    const auto parts = QStringView(t).split(sep);
    if (parts.size() != 3 || !isAsciiDigits(parts[0]) || parts[0].size() != 4 || !isAsciiDigits(parts[1]) ||
        !isAsciiDigits(parts[2]) || parts[1].size() > 2 || parts[2].size() > 2)
        return false;
    const int y = parts[0].toInt(), m = parts[1].toInt(), d = parts[2].toInt();
    if (m < 1 || m > 12 || d < 1) return false;
    int cy, cm, cd;
    civilFromDays(daysFromCivil(y, m, d), &cy, &cm, &cd);
    // A day past the end of its month shows up as a change of month: 2023-2-30 comes back as 2
    // March. 29 February 1900 also comes back as March, but is let through in the 1900 system,
    // where it is serial 60.
    if (cm != m && !(y == 1900 && m == 2 && d == 29 && !date1904)) return false;
    double serial = 0;
    if (!dateToSerial(y, m, d, date1904, &serial)) return false;
    if (!timePart.isEmpty()) {
        double f = 0;
        if (!parseTime(timePart, &f)) return false;
        serial += f;
    }
    *out = serial;
    return true;
}

} // namespace

double roundHalfAway(double v, int digits) {
    // Away from a half, rounding the binary value decides as the decimal form does (the margin
    // covers the gap between v and its 15-digit form), and the quotient is the double nearest
    // the rounded decimal: a column of a million amounts read as shown skips the decimal form.
    static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (digits >= 0 && digits <= 8 && std::isfinite(v)) {
        const double scaled = v * kPow10[digits];
        const double a = std::fabs(scaled);
        // Near a half the binary value may fall on the other side than the decimal one: 2.675 *
        // 100 lies within the margin of 267.5 and goes to vb::roundToDigits(), while 1.234 * 100 =
        // 123.4 is far from a half and gives 123 / 100 directly.
        if (a < 1e13 && std::fabs(a - std::floor(a) - 0.5) > 1e-12 + a * 1e-13) {
            const double r = std::round(scaled);
            if (r != 0) return r / kPow10[digits];
        }
    }
    return vb::roundToDigits(v, digits, vb::Rounding::HalfAwayFromZero);
}

// Zero, infinity and NaN all show as 0. Plain notation is used while the power of the leading
// digit is between -9 and 14; beyond that comes scientific notation, as in 1.5E+20 or 1E-10.
QString formatGeneral(double v) {
    if (v == 0 || !std::isfinite(v)) return QStringLiteral("0");
    const vb::Decimal d = vb::toDecimal(v);
    const int n = int(d.digits.size());
    const int exp = d.exponent();
    const char* digits = d.digits.data();
    QString s = d.negative ? QStringLiteral("-") : QString();
    if (exp >= 15 || exp < -9) {
        s += QLatin1Char(digits[0]);
        if (n > 1) s += u'.' + QString::fromLatin1(digits + 1, n - 1);
        s += exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        const int e = std::abs(exp);
        if (e < 10) s += u'0';
        s += QString::number(e);
        return s;
    }
    if (exp >= 0) {
        for (int i = 0; i <= exp; ++i) s += QLatin1Char(d.digit(i));
        if (n > exp + 1) s += u'.' + QString::fromLatin1(digits + exp + 1, n - exp - 1);
    } else {
        s += QStringLiteral("0.");
        s += QString(-exp - 1, u'0');
        s += QString::fromLatin1(digits, n);
    }
    return s;
}

// Tries a date, then a time, then a number with an optional sign, thousands commas and a closing
// '%', so 12% gives 0.12. On failure *out keeps its old value.
bool parseNumberText(const QString& text, double* out, bool date1904) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    if (parseDateText(t, date1904, out)) return true;
    double f = 0;
    if (t.contains(u':') && parseTime(t, &f)) {
        *out = f;
        return true;
    }
    bool pct = false;
    if (t.endsWith(u'%')) {
        pct = true;
        t.chop(1);
        t = t.trimmed();
    }
    QByteArray a;
    a.reserve(t.size());
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // A comma between two digits is skipped whatever the group size, so 1,234 reads as 1234;
        // anywhere else it stays in and makes the parse fail.
        if (c == u',' && i > 0 && i + 1 < t.size() && t[i - 1].isDigit() && t[i + 1].isDigit()) continue;
        if (c.unicode() > 127) return false;
        a += static_cast<char>(c.unicode());
    }
    const char* b = a.constData();
    const char* e = b + a.size();
    bool neg = false;
    if (b < e && (*b == '+' || *b == '-')) { neg = *b == '-'; ++b; }
    // Demanding a digit or '.' here keeps out a second minus sign and the words inf and nan, which
    // std::from_chars would accept.
    if (b == e || !((*b >= '0' && *b <= '9') || *b == '.')) return false;
    double v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e) return false;
    if (neg) v = -v;
    if (pct) v /= 100;
    *out = v;
    return true;
}

// The fraction is ignored. In the 1900 system serial 0 is given as day 0 of January 1900, so
// callers must be ready for d == 0, and serial 60 is 29 February 1900. From 61 on one day is taken
// off: 61 becomes 1899-12-31 plus 60 days, 1 March.
bool serialToDate(double serial, bool date1904, int* y, int* m, int* d) {
    // checked before the cast: a huge serial does not fit a long long
    if (!std::isfinite(serial) || serial < 0 || serial >= kMaxSerial1900 + 1) return false;
    const long long day = static_cast<long long>(std::floor(serial));
    if (date1904) {
        if (day > kMaxSerial1900 - 1462) return false;
        civilFromDays(kBase1904 + day, y, m, d);
        return true;
    }
    if (day > kMaxSerial1900) return false;
    if (day == 0) { *y = 1900; *m = 1; *d = 0; return true; }
    if (day == 60) { *y = 1900; *m = 2; *d = 29; return true; }
    civilFromDays(kBase1900 + day - (day > 60 ? 1 : 0), y, m, d);
    return true;
}

// Months outside 1 to 12 move the year, and days outside the month move the date, since d is just
// added to the month's first day. Month 14 of 2023 is February 2024, and month 0 is the December
// before.
bool dateToSerial(int y, int m, int d, bool date1904, double* serial) {
    long long yy = y + static_cast<long long>(std::floor((m - 1) / 12.0));
    int mm = ((m - 1) % 12 + 12) % 12 + 1;
    if (yy < 0 || yy > 9999) return false;
    const long long start = daysFromCivil(yy, mm, 1);
    long long s;
    if (date1904) {
        s = start - kBase1904 + d - 1;
        if (s < 0 || s > kMaxSerial1900 - 1462) return false;
    } else {
        // Serial 60 is the 29 February 1900 that spreadsheets count; later dates are one higher.
        s = start - kBase1900 + (start >= kMar1900 ? 1 : 0) + d - 1;
        // The extra day goes by the month's first day, and adding d carries on from there: 30
        // February 1900 is 32 + 30 - 1 = 61, which is 1 March.
        if (s < 0 || s > kMaxSerial1900) return false;
    }
    *serial = static_cast<double>(s);
    return true;
}

int compareText(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The whole text has to match, ignoring case. On a mismatch only the latest '*' is tried again
// with one more character; earlier ones need no second try, so no recursion is needed.
bool wildcardMatch(const QString& pattern, const QString& text) {
    // kind: 0 literal, 1 '?', 2 '*'; '~' makes the next character literal
    std::vector<std::pair<QChar, int>> pat;
    pat.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'~' && i + 1 < pattern.size()) pat.push_back({pattern[++i].toCaseFolded(), 0});
        else if (c == u'?') pat.push_back({c, 1});
        else if (c == u'*') pat.push_back({c, 2});
        else pat.push_back({c.toCaseFolded(), 0});
    }
    const size_t P = pat.size();
    const size_t T = static_cast<size_t>(text.size());
    size_t p = 0, t = 0, mark = 0;
    long star = -1;
    while (t < T) {
        if (p < P && (pat[p].second == 1 || (pat[p].second == 0 && pat[p].first == text[t].toCaseFolded()))) {
            ++p;
            ++t;
        } else if (p < P && pat[p].second == 2) {
            star = static_cast<long>(p++);
            mark = t;
        } else if (star >= 0) {
            // For *ab against aab the first a matches, the second fails against b, and the retry
            // starts at mark 1, where ab fits.
            p = static_cast<size_t>(star) + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < P && pat[p].second == 2) ++p;
    return p == P;
}

// ---- number formats ----

namespace {

// The order matters: isDateKind() takes Year2 and everything after it as a date or time part, so
// new number kinds belong before Year2.
enum class K : std::uint8_t {
    Lit, Zero, Hash, Quest, Dot, Comma, Percent, At, General,
    Year2, Year4, Month, Month2, MonthAbbr, MonthFull, Day, Day2, DayAbbr, DayFull, WeekCn, WeekCnFull,
    Hour, Hour2, Min, Min2, Sec, Sec2, AmPm
};

// lit is filled only for K::Lit and empty otherwise, which lets formatImpl() append it for any
// kind without a check.
struct Item {
    K k;
    QString lit;
};

bool isDateKind(K k) { return k >= K::Year2; }

// Breaks one section of a format code into items, joining neighbouring literals into one. Each
// branch moves i itself; an unclosed quote or bracket runs to the end of the section.
std::vector<Item> parseSection(const QString& s) {
    std::vector<Item> items;
    auto lit = [&](const QString& t) {
        if (!items.empty() && items.back().k == K::Lit) items.back().lit += t;
        else items.push_back({K::Lit, t});
    };
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < n;) {
        const QChar c = s[i];
        const QChar lc = c.toLower();
        auto run = [&](QChar ch) {
            int j = i;
            while (j < n && s[j].toLower() == ch) ++j;
            const int len = j - i;
            i = j;
            return len;
        };
        if (c == u'"') {
            int j = i + 1;
            while (j < n && s[j] != u'"') ++j;
            lit(s.mid(i + 1, j - i - 1));
            i = j + 1;
        } else if (c == u'\\') {
            if (i + 1 < n) lit(s.mid(i + 1, 1));
            i += 2;
        } else if (c == u'_') {
            lit(QStringLiteral(" "));
            i += 2;
        } else if (c == u'*') {
            i += 2;
        } else if (c == u'[') {
            int j = i;
            while (j < n && s[j] != u']') ++j;
            // Whatever stands in brackets, such as a colour or a condition, is dropped and has no
            // effect.
            i = j + 1;
        } else if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            // Matched as a whole word, because the e's inside would otherwise be read as years.
            items.push_back({K::General, {}});
            i += 7;
        } else if (s.mid(i, 6) == QStringLiteral("G/通用格式")) {
            items.push_back({K::General, {}});
            i += 6;
        } else if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            items.push_back({K::AmPm, {}});
            i += 5;
        } else if (lc == u'e' && i + 1 < n && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            // scientific notation is no date; its exponent digits are shown as written
            lit(s.mid(i, 2));
            i += 2;
        } else if (lc == u'y' || lc == u'e') {
            const int len = run(lc);
            items.push_back({lc == u'e' || len > 2 ? K::Year4 : K::Year2, {}});
        } else if (lc == u'm') {
            const int len = run(u'm');
            items.push_back({len == 1 ? K::Month : len == 2 ? K::Month2 : len == 3 ? K::MonthAbbr : K::MonthFull, {}});
        } else if (lc == u'd') {
            const int len = run(u'd');
            items.push_back({len == 1 ? K::Day : len == 2 ? K::Day2 : len == 3 ? K::DayAbbr : K::DayFull, {}});
        } else if (lc == u'a' && i + 2 < n && s[i + 1].toLower() == u'a' && s[i + 2].toLower() == u'a') {
            const int len = run(u'a');
            items.push_back({len >= 4 ? K::WeekCnFull : K::WeekCn, {}});
        } else if (lc == u'h') {
            items.push_back({run(u'h') == 1 ? K::Hour : K::Hour2, {}});
        } else if (lc == u's') {
            items.push_back({run(u's') == 1 ? K::Sec : K::Sec2, {}});
        } else if (c == u'0') { items.push_back({K::Zero, {}}); ++i; }
        else if (c == u'#') { items.push_back({K::Hash, {}}); ++i; }
        else if (c == u'?') { items.push_back({K::Quest, {}}); ++i; }
        else if (c == u'.') { items.push_back({K::Dot, {}}); ++i; }
        else if (c == u',') { items.push_back({K::Comma, {}}); ++i; }
        else if (c == u'%') { items.push_back({K::Percent, {}}); ++i; }
        else if (c == u'@') { items.push_back({K::At, {}}); ++i; }
        else { lit(QString(c)); ++i; }
    }
    // m/mm right after an hour or right before seconds means minutes.
    for (size_t i = 0; i < items.size(); ++i) {
        // Only one or two m's can mean minutes, and on each side the nearest item that is not a
        // literal decides. In yyyy-mm-dd hh:mm the first mm stands between year and day and stays
        // a month, while the second follows hh and becomes minutes.
        if (items[i].k != K::Month && items[i].k != K::Month2) continue;
        bool minute = false;
        for (size_t j = i; j-- > 0;) {
            if (items[j].k == K::Lit) continue;
            minute = items[j].k == K::Hour || items[j].k == K::Hour2;
            break;
        }
        for (size_t j = i + 1; !minute && j < items.size(); ++j) {
            if (items[j].k == K::Lit) continue;
            minute = items[j].k == K::Sec || items[j].k == K::Sec2;
            break;
        }
        if (minute) items[i].k = items[i].k == K::Month ? K::Min : K::Min2;
    }
    return items;
}

// Splits at ';' outside quotes. Backslash pairs stay as they are for parseSection(), and an
// escaped ';' does not split. The result has at least one entry, which callers rely on when they
// read sections[0].
std::vector<QString> splitSections(const QString& f) {
    std::vector<QString> out;
    QString cur;
    bool quote = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"') quote = !quote;
        if (c == u'\\' && i + 1 < f.size() && !quote) { cur += c; cur += f[++i]; continue; }
        if (c == u';' && !quote) { out.push_back(cur); cur.clear(); continue; }
        cur += c;
    }
    out.push_back(cur);
    return out;
}

QString pad2(int v) { return v < 10 ? u'0' + QString::number(v) : QString::number(v); }

bool formatDate(double v, const std::vector<Item>& items, bool date1904, QString* out) {
    int y, m, d;
    if (!serialToDate(v, date1904, &y, &m, &d)) return false;
    long long secs = std::llround((v - std::floor(v)) * 86400.0);
    // Rounding to whole seconds can reach midnight: 45000.999999 gives about 86399.91, rounded to
    // 86400, and is shown as 00:00:00 of the next day instead of hour 24.
    if (secs >= 86400) {
        secs = 0;
        if (!serialToDate(std::floor(v) + 1, date1904, &y, &m, &d)) return false;
    }
    const int hh = static_cast<int>(secs / 3600), mi = static_cast<int>(secs / 60 % 60), ss = static_cast<int>(secs % 60);
    bool ampm = false;
    for (const Item& it : items) ampm = ampm || it.k == K::AmPm;
    const int h12 = hh % 12 == 0 ? 12 : hh % 12;
    // 0 = Sunday; the 1900 system's fictitious 29 Feb sits between Wednesday and Thursday.
    int wd = static_cast<int>(((daysFromCivil(y, m, d == 0 ? 1 : d) - (d == 0 ? 1 : 0)) % 7 + 11) % 7);
    // daysFromCivil() reads this date as 1 March, which would give 4, Thursday.
    if (y == 1900 && m == 2 && d == 29) wd = 3;
    static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                          "August", "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char16_t kCnDays[] = u"日一二三四五六";
    QString s;
    for (const Item& it : items) {
        switch (it.k) {
        case K::Lit: s += it.lit; break;
        case K::Year2: s += pad2(y % 100); break;
        case K::Year4: s += QString::number(y); break;
        case K::Month: s += QString::number(m); break;
        case K::Month2: s += pad2(m); break;
        case K::MonthAbbr: s += QString::fromLatin1(kMonths[m - 1], 3); break;
        case K::MonthFull: s += QString::fromLatin1(kMonths[m - 1]); break;
        case K::Day: s += QString::number(d); break;
        case K::Day2: s += pad2(d); break;
        case K::DayAbbr: s += QString::fromLatin1(kDays[wd], 3); break;
        case K::DayFull: s += QString::fromLatin1(kDays[wd]); break;
        case K::WeekCn: s += QChar(kCnDays[wd]); break;
        case K::WeekCnFull: s += QStringLiteral("星期") + QChar(kCnDays[wd]); break;
        case K::Hour: s += QString::number(ampm ? h12 : hh); break;
        case K::Hour2: s += pad2(ampm ? h12 : hh); break;
        case K::Min: s += QString::number(mi); break;
        case K::Min2: s += pad2(mi); break;
        case K::Sec: s += QString::number(ss); break;
        case K::Sec2: s += pad2(ss); break;
        case K::AmPm: s += hh < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case K::Zero: s += u'0'; break;
        case K::Dot: s += u'.'; break;
        case K::Comma: s += u','; break;
        case K::Percent: s += u'%'; break;
        default: break;
        }
    }
    *out = s;
    return true;
}

// Works in two passes: the first counts the placeholders, the second prints. Between them the
// number is rounded to the places found and turned into integer and fraction digits. With withSign
// false no minus is written, as the section shows the sign its own way.
bool formatNumber(double v, const std::vector<Item>& items, bool withSign, QString* out) {
    int intPlaces = 0, zeros = 0, quests = 0, fracPlaces = 0, percents = 0;
    bool inFrac = false, grouping = false, any = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const K k = items[i].k;
        if (k == K::Dot) inFrac = true;
        else if (k == K::Percent) ++percents;
        else if (k == K::Zero || k == K::Hash || k == K::Quest) {
            any = true;
            if (inFrac) ++fracPlaces;
            else {
                ++intPlaces;
                if (k == K::Zero) ++zeros;
                if (k == K::Quest) ++quests;
            }
        } else if (k == K::Comma && !inFrac && any && i + 1 < items.size() &&
                   (items[i + 1].k == K::Zero || items[i + 1].k == K::Hash || items[i + 1].k == K::Quest)) {
            // Only a comma with a digit placeholder somewhere before it and one directly after it
            // asks for thousands groups, as in #,##0.
            grouping = true;
        }
    }
    for (int i = 0; i < percents; ++i) v *= 100;
    if (!std::isfinite(v)) return false;
    fracPlaces = std::min(fracPlaces, 30);
    const bool neg = v < 0;
    const double r = roundHalfAway(std::fabs(v), fracPlaces);
    // Spreadsheets show 15 significant digits; the places after them read 0.
    QString intStr, fracStr;
    // For a value below 1 the exponent is negative and intStr stays empty, so 0.5 under #.## shows
    // as .5, and 0 under # shows as nothing.
    if (r != 0) {
        const vb::Decimal d = vb::toDecimal(r);
        for (int i = 0; i <= d.exponent(); ++i) intStr += QLatin1Char(d.digit(i));
        for (int i = 0; i < fracPlaces; ++i) fracStr += QLatin1Char(d.digit(d.point + i));
    } else {
        fracStr = QString(fracPlaces, u'0');
    }
    const int minDigits = zeros + quests;
    if (intStr.size() < minDigits) {
        // '0' pads with zeros, '?' with blanks (the '?' sit left of the '0' in usual formats)
        const int missing = minDigits - static_cast<int>(intStr.size());
        const int zeroPad = std::min(missing, std::max(0, zeros - static_cast<int>(intStr.size())));
        intStr = QString(missing - zeroPad, u' ') + QString(zeroPad, u'0') + intStr;
    }
    if (grouping) {
        QString g;
        int cnt = 0;
        for (int i = static_cast<int>(intStr.size()) - 1; i >= 0; --i) {
            if (cnt == 3 && intStr[i] != u' ') { g.prepend(u','); cnt = 0; }
            g.prepend(intStr[i]);
            ++cnt;
        }
        intStr = g;
    }
    // Goes by the rounded value, so that -0.001 under 0.00 shows 0.00 and not -0.00.
    bool nonZero = r != 0;
    QString s;
    if (withSign && neg && nonZero) s += u'-';
    // The whole integer part is printed at the first integer placeholder; the others in #,##0 add
    // nothing.
    bool intDone = false;
    int fi = 0;
    // '#' drops trailing zeros of the fraction, '?' blanks them.
    int lastSignificant = static_cast<int>(fracStr.size()) - 1;
    while (lastSignificant >= 0 && fracStr[lastSignificant] == u'0') --lastSignificant;
    inFrac = false;
    for (const Item& it : items) {
        switch (it.k) {
        case K::Lit: s += it.lit; break;
        case K::Dot:
            // no digit placeholder before the point (".00"): the whole part still shows
            if (!intDone) { s += intStr; intDone = true; }
            s += u'.';
            inFrac = true;
            break;
        case K::Percent: s += u'%'; break;
        case K::Zero: case K::Hash: case K::Quest:
            if (!inFrac) {
                if (!intDone) { s += intStr; intDone = true; }
            } else {
                const QChar dgt = fi < fracStr.size() ? fracStr[fi] : u'0';
                // 1.5 under 0.0# has the fraction digits 50: the 5 is printed and the last '#'
                // drops the 0. A '?' in its place would leave a blank, a '0' would print the
                // digit.
                if (fi <= lastSignificant || it.k == K::Zero) s += dgt;
                else if (it.k == K::Quest) s += u' ';
                ++fi;
            }
            break;
        case K::General: s += formatGeneral(std::fabs(v)); break;
        default: break;
        }
    }
    *out = s;
    return true;
}

} // namespace

namespace {

// One engine for TEXT() and for the text a cell shows. A cell's display differs in three ways:
// text is never read as a number, General shows 11 characters, and a negative date shows ####.
bool formatImpl(const CellValue& v, const QString& format, bool date1904, bool cell, QString* out) {
    const std::vector<QString> sections = splitSections(format);
    double num = 0;
    switch (v.type()) {
    case CellValue::Type::Error: *out = errorText(v.asError()); return true;
    case CellValue::Type::Boolean: *out = v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); return true;
    case CellValue::Type::Text:
        // Text that reads as a number goes on as one for TEXT(), so "12" under 0.00 gives 12.00;
        // in a cell it stays text.
        if (cell || !parseNumberText(v.asText(), &num, date1904)) {
            // The fourth section is for text. Without one the first serves, and unless it holds an
            // '@' the text is shown unchanged.
            const QString& sec = sections.size() >= 4 ? sections[3] : sections[0];
            if (sec.contains(u'@')) {
                QString s;
                for (const Item& it : parseSection(sec)) s += it.k == K::At ? v.asText() : it.lit;
                *out = s;
            } else {
                *out = v.asText();
            }
            return true;
        }
        break;
    case CellValue::Type::Number: num = v.asNumber(); break;
    case CellValue::Type::Empty: break;
    }
    QString sec = sections[0];
    bool withSign = true;
    // The second section shows the sign its own way, so it gets the absolute value: -5 under 0;(0)
    // becomes (5).
    if (num < 0 && sections.size() >= 2) { sec = sections[1]; withSign = false; num = -num; }
    else if (num == 0 && sections.size() >= 3) sec = sections[2];
    // an empty section of a three- or four-part code hides its numbers (";;;" hides all)
    if (sec.isEmpty() && sections.size() >= 3) { out->clear(); return true; }
    const std::vector<Item> items = parseSection(sec);
    bool date = false, digits = false, general = items.empty();
    for (const Item& it : items) {
        date = date || isDateKind(it.k);
        digits = digits || it.k == K::Zero || it.k == K::Hash || it.k == K::Quest;
        // a number under the text format "@" shows as General does
        general = general || it.k == K::General || it.k == K::At;
    }
    // Dates are tested before digits, because a code such as ss.00 holds both kinds.
    if (date) {
        if (!withSign && num != 0) num = -num; // dates take the value itself
        if (formatDate(num, items, date1904, out)) return true;
        // For TEXT() a date out of range is a failure the caller must handle; a cell is filled
        // with '#' instead.
        if (!cell) return false;
        *out = QString(20, u'#');
        return true;
    }
    if (digits) return formatNumber(num, items, withSign, out);
    if (general) {
        QString s;
        auto general = [cell](double x) { return cell ? formatGeneralCell(x) : formatGeneral(x); };
        for (const Item& it : items)
            s += it.k == K::General || it.k == K::At ? general(withSign ? num : std::fabs(num)) : it.lit;
        *out = items.empty() ? general(num) : s;
        return true;
    }
    QString s;
    for (const Item& it : items) s += it.lit;
    *out = s;
    return true;
}

} // namespace

// False means that the value cannot be shown: a date part met a number outside the calendar, or
// scaling for '%' overflowed.
bool formatValueChecked(const CellValue& v, const QString& format, bool date1904, QString* out) {
    return formatImpl(v, format, date1904, false, out);
}

// An empty cell shows nothing, though formatImpl() itself would treat it as 0. An empty code means
// General.
QString formatCellText(const CellValue& v, const QString& format, bool date1904) {
    if (v.isEmpty()) return QString();
    QString s;
    formatImpl(v, format.isEmpty() ? QStringLiteral("General") : format, date1904, true, &s);
    return s;
}

// Looks at the first section only. Since the code is parsed, letters in quotes or brackets do not
// count: 0"d" is no date.
bool isDateFormatCode(const QString& code) {
    for (const Item& it : parseSection(splitSections(code).front()))
        if (isDateKind(it.k)) return true;
    return false;
}

// Gives the decimals the shown number keeps, measured on the stored value, so each '%' adds two:
// 0.0% gives 3, as 0.1234 shows as 12.3%, that is 0.123. The section is picked as in formatImpl().
// When the code fixes no number of decimals the result is false and *decimals is not touched.
bool displayedDecimals(const QString& code, double v, int* decimals) {
    if (code.isEmpty()) return false;
    const std::vector<QString> sections = splitSections(code);
    QString sec = sections[0];
    if (v < 0 && sections.size() >= 2) sec = sections[1];
    else if (v == 0 && sections.size() >= 3) sec = sections[2];
    int places = 0, percents = 0;
    bool inFrac = false, digits = false;
    for (const Item& it : parseSection(sec)) {
        switch (it.k) {
        case K::Lit:
            // "0.00E+00" and "# ?/?" show the number in another form
            if (it.lit.contains(u'/') || it.lit.contains(QLatin1String("E+"), Qt::CaseInsensitive) ||
                it.lit.contains(QLatin1String("E-"), Qt::CaseInsensitive))
                return false;
            break;
        case K::Dot: inFrac = true; break;
        case K::Percent: ++percents; break;
        case K::Zero: case K::Hash: case K::Quest:
            digits = true;
            if (inFrac) ++places;
            break;
        case K::Comma: break;
        default: return false;    // General, @ and every date or time part
        }
    }
    if (!digits) return false;
    *decimals = places + 2 * percents;
    return true;
}

QString formatGeneralCell(double v) {
    if (v == 0 || !std::isfinite(v)) return QStringLiteral("0");
    const double a = std::fabs(v);
    // Outside this range five decimals in scientific notation fill the 11 characters a cell shows;
    // a minus sign comes on top.
    if (a >= 1e11 || a < 1e-9) {
        QString s = QString::number(v, 'E', 5);         // 1.23457E+11
        const int e = static_cast<int>(s.indexOf(u'E'));
        QString m = s.left(e), ex = s.mid(e + 1);
        if (m.contains(u'.')) { while (m.endsWith(u'0')) m.chop(1); if (m.endsWith(u'.')) m.chop(1); }
        const QChar sign = ex[0];
        QString digits = ex.mid(1);
        while (digits.size() > 2 && digits.startsWith(u'0')) digits.remove(0, 1);
        return m + u'E' + sign + digits;
    }
    // 10 significant digits, fewer decimals when the integer part is long
    const int intDigits = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
    // One character goes to the point: 1234.5678912 has 4 integer digits and keeps 6 decimals,
    // giving 1234.567891. With 11 integer digits the difference is -1, so none are kept. Below 1
    // the leading "0." leaves room for 9.
    const int decimals = a < 1 ? 9 : std::max(0, 10 - intDigits);
    QString s = QString::number(v, 'f', decimals);
    // The test for a point protects the zeros of a number printed without decimals, such as
    // 10000000000.
    if (s.contains(u'.')) { while (s.endsWith(u'0')) s.chop(1); if (s.endsWith(u'.')) s.chop(1); }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString formatValue(const CellValue& v, const QString& format, bool date1904) {
    QString s;
    if (!formatValueChecked(v, format, date1904, &s)) return errorText(ErrorCode::Value);
    return s;
}

} // namespace sheet::formula
