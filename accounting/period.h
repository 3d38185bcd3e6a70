#pragma once
// The report period as a value, and the one reading of a period label the report pages show
// and read back when they refresh: the year and month stand at fixed places of the label.

#include <QString>

namespace accounting {

struct YearMonth {
    int year = 0, month = 0;
    bool operator==(const YearMonth&) const = default;
};

// The period a report is asked for: the year, its first and last month, and the quarter when
// it was chosen as one (0 otherwise).
struct ReportPeriod {
    int year = 0, startMonth = 0, endMonth = 0, quarter = 0;
    bool operator==(const ReportPeriod&) const = default;
};

// Where a label holds its year and month: the balance table's "期间： 2024 年 01 月 - 2024 年
// 06 月" (characters 5-8 and 26-27), the statements' "2024 年 06 月 30 日" and "2024 年 06
// 月份" (1-4 and 8-9).
enum class PeriodLabel { Span, Date };

// The year and month of a label, each the value of the digits at its place after any blanks;
// a year of 0 takes the fallback's year and a month outside 1-12 the fallback's month, each on
// its own.
YearMonth readPeriodLabel(PeriodLabel kind, const QString& text, YearMonth fallback);

} // namespace accounting
