#pragma once
// The one place that turns balance reports into the columns of the balance tables: each
// report becomes a block for the sheet's row 6 on, the account rows first (an amount of 0
// left empty), then one empty row and the total row (its zeros written).

#include "platform/sheet/model.h"
#include "accounting/report.h"

namespace balances {

// 科目余额表: columns A-J (layout::BalanceTableColumn), names indented by level.
sheet::Block balanceTableBlock(const BalanceReport& report);
// The same with the total row's label given (the database format's has fewer blanks).
sheet::Block balanceTableBlock(const BalanceReport& report, const QString& totalText);
// 科目余额表02: columns A-AZ (layout::MonthlyTableColumn), the report's months filled.
sheet::Block monthlyTableBlock(const MonthlyReport& report);
// 科目余额表03: columns A-AA (layout::QuantityTableColumn).
sheet::Block quantityTableBlock(const QuantityReport& report);
// 科目汇总表: columns A-D, every amount written; one more empty row after the total.
sheet::Block summaryTableBlock(const SummaryReport& report);

} // namespace balances
