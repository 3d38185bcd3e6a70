#pragma once
// The settings rows of 账套基础信息表: the value of row 序号 n stands in C(n + 2). Every
// reader and writer goes to the cell itself; nothing is cached, so a value one window writes
// is what the next reader sees.

#include "platform/sheet/formula/cellvalue.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"

#include <QString>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace layout::settings {

// Row numbers (序号) the system reads or writes.
enum Row : int {
    UnitName = 1, Head = 2, AccountingHead = 3, Preparer = 4, TaxpayerNumber = 5,
    SignSupervisor = 9, SignBookkeeper = 10, SignReviewer = 11, SignCashier = 12, SignMaker = 13,
    SignHandler = 14, HideBrandMark = 15, CashFlowOn = 17, VoucherWord = 18, PaperStyle = 20,
    VoucherProtected = 22, VoucherPassword = 23, VoucherProtectedRow = 24, RunningBalanceHint = 25,
    LedgerStartYear = 31, LedgerEndYear = 32, LedgerFormat = 33, UsedAccountsOnly = 36,
    VoucherTableUsed = 39, AccountingSystem = 51, ChartSystem = 52, SwapIncomeColumns = 53,
    SwapSmallCashFlowColumns = 54, SwapNonProfitCashFlowColumns = 55, CodeStructure = 63,
    CustomCaption = 89, FunctionDisabled = 98, FloatingTop = 99, FloatingLeft = 100,
};

constexpr int kSettingsColumn = layout::scValue;
// The sheet row of setting n.
constexpr int sheetRow(int n) { return n + 2; }

// 账套基础信息表 of the workbook; throws sheet::SheetError naming the sheet when it is missing.
sheet::Worksheet& settingsSheet(const sheet::Workbook& wb);

// The value of setting n (an empty cell: not set).
sheet::CellValue setting(const sheet::Workbook& wb, int n);
vb::Variant settingVariant(const sheet::Workbook& wb, int n);
QString settingText(const sheet::Workbook& wb, int n);
bool settingEmpty(const sheet::Workbook& wb, int n);
// Writes setting n.
void setSetting(sheet::Workbook& wb, int n, const sheet::CellValue& value);
inline void setSetting(sheet::Workbook& wb, int n, double value) { setSetting(wb, n, sheet::CellValue::number(value)); }
inline void setSetting(sheet::Workbook& wb, int n, const QString& value) { setSetting(wb, n, sheet::CellValue::text(value)); }

} // namespace layout::settings
