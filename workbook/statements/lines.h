#pragma once
// The line sums of a balance sheet (accounting/statement.h) as the workbook's statements name
// them, and the line-number cells of a template read as numbers.

#include "accounting/statement.h"
#include "platform/sheet/formula/cellvalue.h"
#include "workbook/statements/formats.h"

#include <optional>

namespace statements {

using accounting::inventorySubLine;
using accounting::LineAmounts;
using accounting::LineMap;
using accounting::LineOptions;
using accounting::StatementLineSums;
using accounting::sumLines;

// A template's line-number cell as a line: a number, or text that reads as one.
std::optional<double> templateLine(const sheet::CellValue& v);

} // namespace statements
