#pragma once
// The report lines (归属报表项目) of a chart account: how either format's reading of the cell
// becomes a ReportLine, and the line number the result account is noted with.

#include "accounting/report.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace accounting {

// A report-line cell read by a format: whether it holds anything, its text as shown, and its
// number when the format reads one in it (kept only when the cell holds something).
balances::ReportLine reportLine(bool given, const QString& text, std::optional<double> number);

// The line number of a report line: its number as a whole number the way the result account
// stores it (half to even); 0 when there is none or it lies beyond a 32-bit whole number.
std::int32_t lineNumber(const balances::ReportLine& line);

} // namespace accounting
