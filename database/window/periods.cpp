/*
 * Turns a report year and month and the voucher span into the texts, defaults and list entries
 * that the report pages and the period dialog show. Nothing here keeps state: each result depends
 * on its arguments alone. monthItem gives the two-digit month wherever one is wanted, and
 * listNumber turns a list text back into a number.
 */
#include "database/window/periods.h"

#include "platform/vb/vb.h"

namespace dbwindow {

QString reportDateText(int year, int month) {
    return QStringLiteral("%1 年 %2 月 %3 日").arg(year).arg(month).arg(vb::DaysInMonth(year, month));
}

QString periodText(PeriodText kind, int year, int month) {
    const QString y = QString::number(year), mm = monthItem(month);
    switch (kind) {
    case PeriodText::A: return QStringLiteral("期间： ") + y + QStringLiteral(" 年 01 月 - ") + y + QStringLiteral(" 年 ") + mm + QStringLiteral(" 月");
    case PeriodText::B: return y + QStringLiteral(" 年 ") + mm + QStringLiteral(" 月 ") + QString::number(vb::DaysInMonth(year, month)) + QStringLiteral(" 日");
    case PeriodText::C: return y + QStringLiteral(" 年 ") + mm + QStringLiteral(" 月份");
    }
    return QString();
}

accounting::ReportPeriod withReportDefaults(accounting::ReportPeriod period, const VoucherSpan& span, bool statement) {
    if (period.year == 0) period.year = span.lastYear;
    if (period.endMonth == 0) period.endMonth = span.lastMonth;
    // Runs after the end month is filled because it copies it: an all-zero period and a span
    // ending in March 2024 give year 2024, start 3 and end 3.
    if (statement && period.startMonth == 0) period.startMonth = period.endMonth;
    return period;
}

std::optional<PeriodPage> periodPage(int tab) {
    using T = PeriodText;
    switch (tab) {
    case 23: return PeriodPage{23, T::A, 1, false, true};
    case 29: return PeriodPage{29, T::B, 0, false, true};
    case 33: return PeriodPage{33, T::B, 0, false, true};
    case 37: return PeriodPage{37, T::C, 0, true, true};
    case 41: return PeriodPage{41, T::C, 0, true, true};
    case 42: return PeriodPage{42, T::C, 0, true, true};
    case 46: return PeriodPage{46, T::C, 0, true, false};
    case 47: return PeriodPage{47, T::C, 0, true, false};
    default: return std::nullopt;
    }
}

QStringList yearItems(int first, int last) {
    QStringList out;
    for (int y = first; y <= last; ++y) out << QString::number(y);
    return out;
}

QString monthItem(int month) { return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); }

QStringList monthItems(int from, int to) {
    QStringList out;
    // The range is clamped to 1 to 12, and a start after the end gives an empty list.
    for (int m = std::max(from, 1); m <= std::min(to, 12); ++m) out << monthItem(m);
    return out;
}

std::optional<int> listNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QStringList monthsOnOpening(int selectedYear, const VoucherSpan& span) {
    return selectedYear != span.lastYear ? monthItems(1, 12) : monthItems(1, span.lastMonth);
}

QStringList monthsOfYear(int year, const VoucherSpan& span) {
    // Tested first, since a span within one year is cut at both ends. For April 2023 to February
    // 2024, 2023 lists 04 to 12 and 2024 lists 01 to 02.
    if (span.firstYear == span.lastYear) return monthItems(span.firstMonth, span.lastMonth);
    if (year == span.firstYear) return monthItems(span.firstMonth, 12);
    if (year == span.lastYear) return monthItems(1, span.lastMonth);
    return monthItems(1, 12);
}

std::optional<Quarter> quarterOf(const QString& text) {
    // An unknown text has index -1 and so gives 0, which means none; 二季度 has index 1, so q is 2
    // and the months are 4 to 6.
    const int q = int(kQuarterItems.indexOf(text)) + 1;
    if (q < 1) return std::nullopt;
    return Quarter{q, 3 * q - 2, 3 * q};
}

} // namespace dbwindow
