#pragma once
// Workbooks for the window tests, built with the sheet API: a voucher sheet with the
// voucher-table layout and a balance table with merged headings and number formats.

#include "platform/sheet/model.h"

namespace sheetwindowtest {

// 凭证表: row 1 title, row 2 headings, vouchers from row 3 (`lines` rows); rows 1-2 frozen
// when the workbook is saved and read back is not needed (frozen panes come from files).
sheet::Worksheet* addVoucherSheet(sheet::Workbook* wb, int lines = 6);
// 科目余额表: merged two-row heading, amounts with thousands separators, a fill and borders.
sheet::Worksheet* addBalanceSheet(sheet::Workbook* wb);

} // namespace sheetwindowtest
