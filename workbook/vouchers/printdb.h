#pragma once
// The print-format vouchers of a database account set, made in the print workbook
// pingzhengdayin.xlsm: the generation from the voucher work array (Form8036.Command1_Click),
// and what a caller prepares for it (the line counts of column 22, the brand-mark setting).
// The database print reads the lines and opens the workbook (database/vouchers/print.h).

#include <QString>
#include <vector>

namespace sheet {
class Workbook;
}

namespace vouchers {

// Form8036.Command1_Click: rows g_selFirstRow .. g_selLastRow of the work array
// (AppState::work.g_cashFlowVouchers, each voucher's line count in column 22) become the sheet
// 凭证打印 of `printBook`, in g_voucherPaperStyle with g_unitName and g_signatories; the units
// of quantity lines come from the account set at g_mdbPath. The print workbook never becomes
// the attached account set and is not saved. A range that cannot be printed (empty, a line
// count below 1, a voucher running past the range) stops with a message before anything
// changes. Returns true when 凭证打印 was made. The work array is emptied either way.
bool generateDatabasePrint(sheet::Workbook& printBook);

// The line counts of column 22 from the voucher line numbers (凭证行号) of rows in list
// order: walked from the last row up, a row whose number is not below the one after it
// starts a voucher seen from its last line, whose number is the count of all its lines.
std::vector<int> lineCountsFromLineNumbers(const std::vector<int>& lineNumbers);

// The hide-brand-mark setting (序号 15) of the account set at mdbPath written into the print
// workbook's 账套基础信息表 C17, as callers do before the generation.
void copyBrandMarkSetting(const QString& mdbPath, sheet::Workbook& printBook);

} // namespace vouchers
