#pragma once
// The balance engines of the workbook format. Each refreshes the attachment, reads the
// sheets it needs once as blocks of values and leaves its result in the balance state
// (state.h); none writes a sheet. Each returns true when it built its rows; on a data error
// it has shown its message already and leaves the rows as they were.
//
// Lines of 凭证表 are summed wherever they stand: the table need not be in date order.
// Lines of years before the report year are brought forward into the opening balances;
// lines after the report month are left out.

namespace balances {

// The account balance engine: the balance rows of the report year and end month, with the
// auxiliary-item rows while g_showAuxDetail is non-zero, the lookup tables and the result
// account. Throws sheet::SheetError when 科目设置表 or 凭证表 is missing.
bool ComputeAccountBalances();

// The month-by-month engine: g_monthlyBalanceRows, every account of the chart with its
// opening and the twelve months' movements and closings.
bool ComputeMonthlyBalances();

// The quantity engine: g_quantityBalanceRows with quantities, unit prices and amounts.
bool ComputeQuantityBalances();

} // namespace balances
