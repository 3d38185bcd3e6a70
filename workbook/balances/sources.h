#pragma once
// What the balance engines and the summary table add to the shared readers
// (workbook/readers): the attached workbook and its sheets, and the messages they show.

#include "workbook/layout/layout.h"
#include "platform/sheet/model.h"
#include "workbook/readers/chart.h"
#include "workbook/readers/sheets.h"
#include "workbook/readers/vouchers.h"

#include <QString>
#include <vector>

namespace balances::detail {

using readers::SheetColumns;

// The attached workbook, with the account-code structure loaded if it was not yet.
sheet::Workbook& attachWithCodeStructure();

// The attached workbook's sheet, or a SheetError naming it when missing.
sheet::Worksheet& requireSheet(sheet::Workbook& wb, const QString& name);
// The columns of a sheet that may be missing; none when it is, or when it does not read.
SheetColumns optionalColumns(sheet::Workbook& wb, const QString& name, const std::vector<int>& columns);

// Shows a data-error message; false, for the engines to return.
bool stopWith(const QString& text);
// The message of a chart reading that ended at a code repeating an earlier one (shown, the
// accounts before it kept); nothing for another end.
void showRepeatedCode(const SheetColumns& chart, const readers::ChartResult& result);

// The duplicate-item failure: its text for sheet row `row` of 项目核算表, and pointing the
// user at that row (the sheet shown and activated, its cell A selected).
QString duplicateItemMessage(int row);
void pointAtItemRow(sheet::Workbook& wb, int row);

} // namespace balances::detail
