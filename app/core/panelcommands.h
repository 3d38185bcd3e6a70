#pragma once
// What the main panel's pages do to the account-set workbook: the unit name and signatories
// of the settings page, the fixed-asset page's sheet steps and row commands, the report-sheet
// links, the voucher-sheet options macro and the floating button's ledger hot keys. No
// widgets here; the panel calls these and shows the pages.

#include "platform/ui/core/talk.h"
#include "sheetlayout/switches.h"

#include <QList>
#include <QString>

namespace sheet {
class Application;
class Workbook;
}

namespace app::panel {

// Turns the spreadsheet's alerts, screen updating and events off for a run of steps and
// on again at its end, whatever happened in between.
// On the program's spreadsheet application.
class SwitchesOff {
public:
    explicit SwitchesOff(bool alerts = true, bool screen = true, bool events = true);

private:
    layout::SwitchesOff off_;
};

// ---- settings page ----

// 单位名称, 企业负责人, 会计机构负责人, 制表人: 账套基础信息表 C3-C6.
struct Signatories {
    QString unitName, head, accountingHead, preparer;
};
// The four values as text; throws sheet::SheetError when the settings sheet is missing.
Signatories readSignatories(sheet::Workbook& wb);
// Writes the four values into C3-C6 as text; throws sheet::SheetError naming the sheet when
// it is missing or refuses the write.
void writeSignatories(sheet::Workbook& wb, const Signatories& s);

// A report header cell that carries the unit name.
struct UnitHeader {
    QString sheet;
    int row, column;
    QString prefix;
};
const QList<UnitHeader>& unitHeaders();
// Writes prefix + unit name into every header cell (凭证表: the unit formula of its layout, the
// title untouched); a missing or refusing sheet is skipped.
// Returns the sheets written.
QStringList writeUnitHeaders(sheet::Workbook& wb, const QString& unitName);

// ---- fixed-asset page ----

// The unit line of 固定资产表 A2.
QString fixedAssetUnitLine(const QString& unitName);
// The page's sheet steps: 科目余额表 and 固定资产表 made visible, 固定资产表 activated and its
// unit line brought up to date, its own protection lifted for the write and put back (a
// protection the program did not set: the user is told through `talk`, A2 stays). The other
// steps ignore their failure; the switches are on again afterwards.
void showFixedAssetSheet(const ui::Talk& talk);

// The row of 固定资产表 whose B cell is "合计"; 0 when there is none.
int assetTotalRow(sheet::Workbook& wb);
// First asset row: rows 1-3 are title, unit and headers, row 4 carries the formulas.
constexpr int kFirstAssetRow = 5;
// Rows one insertion takes at most; a larger selection inserts its first 200 rows.
constexpr int kMaxInsertedAssetRows = 200;
// The failure of the row commands: no account set open, or no 固定资产表 in it.
inline const QString kAssetSheetMissing =
    QStringLiteral("提示：你好，程序运行过程发生了错误，可能excel文件未打开，或者excel文件中的 <固定资产表> 已经不存在。即将结束");
// Inserts empty asset rows at the rows selected on 固定资产表 (at most 200, from row 5, the
// selection may reach the 合计 row); the formulas of the row above are carried into the new
// rows and the totals cover them; D1 is selected afterwards. Throws ui::CommandStop with a
// message when the selection lies elsewhere. The sheet's protection is lifted for the change
// and put back afterwards. A selection over 200 rows is told through `talk`.
void insertAssetRows(sheet::Workbook& wb, const ui::Talk& talk);
// Deletes the asset rows selected on 固定资产表 after a Yes/No question (No the default),
// asked through `talk`.
// Returns false when the user said no. Throws ui::CommandStop when the selection is not within
// the asset rows, or with the failure message when the change fails.
bool deleteAssetRows(sheet::Workbook& wb, const ui::Talk& talk);
// The developers' button: 固定资产表 of the attached workbook unprotected, nothing said.
void unprotectAssetSheet();

// ---- report page ----

// Shows a report sheet: made visible when hidden (not when very hidden), activated, A1
// selected. A missing sheet does nothing.
void showReportSheet(const QString& name);

// ---- voucher page ----

// Runs the voucher-sheet options (the workbook procedure "gengduoxuanxiang"); when the
// program has no such procedure, says through `talk` that the option is not available yet.
// True when it ran.
bool runVoucherSheetOptions(const ui::Talk& talk);

// ---- floating button hot keys ----

enum class HotkeyResult {
    Blocked,         // the security suite is running: refused with a message
    OtherKey,        // not F10, F7 or M
    NotBalanceSheet, // the active sheet is no balance table
    NoAccount,       // K1 holds no account: told, no request made
    Requested,       // the request fields are set; the ledger builder runs next
};
inline const QString kBlockedBy360 = QStringLiteral("    当前功能已被360拦截，无法继续运行。");
inline const QString kNoAccountPicked = QStringLiteral("提示：请先在科目余额表中点选要查看明细账的科目所在行。");
// Steps 1-9 of the hot keys: the ledger request of the account picked on the balance table
// (K1:M1 of the active sheet). `listEmpty` tells whether the panel's account list is empty.
// The refusals (Blocked, NoAccount) are told through `talk`. Throws sheet::SheetError when the
// workbook cannot be read.
HotkeyResult prepareLedgerRequest(int keyCode, bool listEmpty, const ui::Talk& talk);

} // namespace app::panel
