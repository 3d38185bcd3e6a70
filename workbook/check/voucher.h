#pragma once
// The steps of 凭证表 and of the workbook as a whole: the voucher-table format repair
// (格式修复2), its data check (数据检查2), the balance check (平衡检查), the environment,
// macro and template-sheet check (数据检查3) and file slimming (文件瘦身功能). All run through
// the frame (runStep); these are their bodies and the pure pieces they are made of.

#include "workbook/check/frame.h"

#include "platform/vb/vb.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace sheet {
class Workbook;
}

namespace check {

// 格式修复2: error texts removed, the default header restored, surplus rows trimmed (never a
// row with text in A-D), the voucher table resized, fills and borders drawn again, the colour
// bands ("fensexiufu") and column U rebuilt, typed dates made dates, blanks removed from the
// amount, item and cash-flow columns, and the number formats set. It makes sure 凭证表 exists
// and can be written before its first change; a run stopped half-way names the stage.
void voucherRepair(StepContext& ctx);

// 数据检查2: the date of the last line against today, the header rows, codes made numbers where
// they are, the leaf accounts of 科目设置表, then every line from the last up: required fields,
// leaf codes, amounts, numeric columns, auxiliary items, the date order; then the closing
// vouchers of the small-enterprise (本年利润) and non-profit (净资产) systems.
void voucherCheck(StepContext& ctx);
// Today's date for the test of the last line (the computer's clock unless a test sets it).
std::function<vb::DateValue()>& voucherCheckToday();

// 平衡检查: every voucher's debit and credit sums, amounts as their cells show them, compared
// with a tolerance of 0.001; unbalanced vouchers marked, the topmost reported with the count
// of the others; "完成检查，未发现问题。" only when none is.
void balanceCheck(StepContext& ctx);

// 数据检查3: the workbook's macros, the spreadsheet program's version, the security suite's
// tray process and the sheets every account set of its system needs (exact names, the
// missing ones listed).
void environmentCheck(StepContext& ctx);
// The spreadsheet program is too old (WPS below 12, any other below 14): its message, else "".
QString versionWarning(const QString& caption, const QString& version);
// The tray process looked for, and how it is looked for (the process list unless a test sets it).
inline const QString kSecuritySuiteProcess = QStringLiteral("360tray.exe");
std::function<qint64(const QString&)>& processFinder();
// The sheets of requiredSheets(system) the workbook lacks, in that list's order.
QStringList missingSheets(const sheet::Workbook& wb, int accountingSystem);

// 文件瘦身功能: deletes the templates an account set of the system does not use.
void slimming(StepContext& ctx);
// The sheets slimming deletes for a system, in order; never one the system's own check needs
// (its own chart template stays).
QStringList slimmedSheets(int accountingSystem);
// Deletes those that exist and returns their names.
QStringList slimWorkbook(sheet::Workbook& wb, int accountingSystem);

} // namespace check
