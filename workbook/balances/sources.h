#pragma once
// What the balance engines and the summary table add to the shared readers
// (sheetlayout/readers): the sheets they read and the messages they leave in their reports.

#include "platform/sheet/model.h"
#include "accounting/report.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"

#include <QString>
#include <vector>

namespace balances::detail {

using readers::SheetColumns;

// The workbook's sheet, or a SheetError naming it when missing.
sheet::Worksheet& requireSheet(const sheet::Workbook& wb, const QString& name);
// The columns of a sheet that may be missing; none when it is, or when it does not read.
SheetColumns optionalColumns(const sheet::Workbook& wb, const QString& name, const std::vector<int>& columns);

// Ends a run with a data error (shown system-modal under the program's title); false, for
// the passes to return.
bool stopWith(RunMessages& run, const QString& text);
// The message of a chart reading that ended at a code repeating an earlier one, as a notice
// (the accounts before it kept); nothing for another end.
void noteRepeatedCode(const SheetColumns& chart, const readers::ChartResult& result, RunMessages& run);

// The duplicate-item failure for sheet row `row` of 项目核算表, which the user is shown.
QString duplicateItemMessage(int row);
BalanceFailure duplicateItemFailure(int row, bool systemModal);

} // namespace balances::detail
