#pragma once
// The balance engines of the workbook format. Each reads the sheets it needs once as blocks
// of values and returns its report (report.h) for the request it is given: none reads the
// program state, writes a sheet or shows a message. A run that stops on a data error returns
// the failure in its report, with no rows.
//
// Lines of 凭证表 are summed wherever they stand: the table need not be in date order.
// Lines of years before the report year are brought forward into the opening balances;
// lines after the report month are left out.

#include "common/accountingsystem.h"
#include "accounting/report.h"

#include <optional>

namespace sheet {
class Workbook;
}

namespace balances {

// The account balance engine: the balance rows of the report year and end month, with the
// item rows when asked for, the total row and the result account. Throws sheet::SheetError
// when 科目设置表 or 凭证表 is missing.
BalanceReport computeAccountBalances(const sheet::Workbook& wb, const BalanceRequest& rq);

// The month-by-month engine: every account of the chart with its opening and the months'
// movements and closings up to the report month (items and options are not read).
MonthlyReport computeMonthlyBalances(const sheet::Workbook& wb, const BalanceRequest& rq);

// The quantity engine: quantities, unit prices and amounts of the accounts (and their items
// when asked for) that hold any; cross-year totals when asked for.
QuantityReport computeQuantityBalances(const sheet::Workbook& wb, const BalanceRequest& rq);

// The summary engine: the report month's debits and credits of every account that moved.
SummaryReport computeAccountSummary(const sheet::Workbook& wb, const BalanceRequest& rq);

} // namespace balances
