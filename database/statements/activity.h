#pragma once
// The non-profit activity statement of the database format (业务活动表, 会民非02表): the first
// layout (tab 41) splits every line into unrestricted, restricted and total amounts, the
// second (tab 42) shows the totals alone. Both sum the report year's voucher lines up to the
// end month themselves, closing lines left out: the statement accounts are those of the six
// result categories, each naming in 归属报表项目2 the line it feeds; a posting to an account
// of category 损益类（限定性） is restricted; the restricted-to-unrestricted transfer is what the
// vouchers move between the two net assets (accounting/income.h). Whole cents throughout.

#include "database/statements/income.h"

namespace dbstatements {

// The layouts, the line amounts and their computation are the shared rules of
// accounting/income.h.
using accounting::ActivityAmounts;
using accounting::ActivityLayout;
using accounting::ActivityLines;
using accounting::computeActivityLines;

// The laid-out grids: tab 41 has 23 rows (two header rows) and 9 columns, tab 42 22 rows and
// 6 columns.
CellTable activityLayoutCells(ActivityLayout layout);
// The statement written into the laid-out grid.
CellTable activityCells(ActivityLayout layout, const ActivityLines& lines, int quarter);

// The grid rows of the bands (收入合计, 费用合计, 净资产变动额) and of the transfer.
std::vector<int> activityBandRows(ActivityLayout layout);
int activityTransferRow(ActivityLayout layout);

// The messages: accounting/income.h.
using accounting::activityNoDataMessage;
using accounting::duplicateCodeMessage;
using accounting::missingColumnMessage;

// lrbiao11xieru / lrbiao12xieru without the grid for the request's period (its item code is
// not read). A stop carries its message; `noData` marks the empty period.
ResultRun computeActivity(ActivityLayout layout, const ResultRequest& request);

} // namespace dbstatements
