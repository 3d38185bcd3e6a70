#pragma once
// The account-set workbook: sheet names, the fixed rows and columns every reader uses, and
// the copy of a hidden template sheet that every report and ledger starts with.

#include <QString>
#include <QStringList>

#include <optional>

namespace sheet {
class Workbook;
class Worksheet;
}

namespace layout {

// Sheets of an account-set workbook.
inline const QString kVoucherSheet = QStringLiteral("凭证表");
inline const QString kChartSheet = QStringLiteral("科目设置表");
inline const QString kSettingsSheet = QStringLiteral("账套基础信息表");
inline const QString kItemSheet = QStringLiteral("项目核算表");
inline const QString kItemOpeningSheet = QStringLiteral("项目核算科目期初余额表");
inline const QString kFixedAssetSheet = QStringLiteral("固定资产表");
inline const QString kMemoSheet = QStringLiteral("备忘录");
inline const QString kAllocationSheet = QStringLiteral("费用分摊表");
inline const QString kHomeSheet = QStringLiteral("首页");
inline const QString kLookupSheet = QStringLiteral("kemushaixuan");
inline const QString kChartTemplate01 = QStringLiteral("科目设置表模板01");
inline const QString kChartTemplate10 = QStringLiteral("科目设置表模板10");
inline const QString kFixedAssetPassword = QStringLiteral("plivorad");
inline const QString kChartName = QStringLiteral("kemushezhibiao");

// What to tell the user of a sheet of the set that is hidden, which the program cannot work
// in: that it is, and how to show it again (a very hidden sheet is not offered under
// 取消隐藏 at all). Empty when the sheet is shown.
QString hiddenSheetText(const sheet::Worksheet& ws);

// Every data sheet: title in row 1, headers in row 2, data from row 3.
constexpr int kTitleRow = 1;
constexpr int kHeaderRow = 2;
constexpr int kFirstDataRow = 3;
// The rows under 凭证表's last line that its format repair works on (the table five rows
// further, the band column cleared down to fifteen): no line stands lower than this above the
// sheet's last row.
constexpr int kVoucherRowsBelowLastLine = 15;

// Columns of 凭证表.
enum VoucherColumn : int {
    vcDate = 1, vcNumber, vcSummary, vcCode, vcName, vcDebit, vcCredit, vcForeignDebit, vcForeignCredit,
    vcQuantityDebit, vcQuantityCredit, vcUnitPrice, vcItem, vcItem2, vcItem3, vcAttachments, vcCashFlow,
    vcPictures, vcClosed, vcReserved, vcFormatFlag,
    vcColumnCount = vcFormatFlag
};

// Columns of 科目设置表.
enum ChartColumn : int {
    ccCode = 1, ccLevel, ccName, ccCategory, ccDirection, ccAuxFlag, ccAuxClass, ccAuxClass2, ccCurrency, ccRate,
    ccQuantityFlag, ccUnit, ccPageFormat, ccLeaf, ccUsed, ccOpenDebit, ccOpenCredit, ccOpenForeignDebit,
    ccOpenForeignCredit, ccOpenQuantityDebit, ccOpenQuantityCredit, ccReportLine1, ccReclass1, ccReportLine2,
    ccReclass2, ccReportLine3, ccUsedNote, ccReportLine4, ccNote,
    ccColumnCount = ccNote
};

// The balance tables: the account rows from row 6, then one empty row and the total row.
constexpr int kBalanceTableFirstRow = 6;

// Columns of 科目余额表.
enum BalanceTableColumn : int {
    btKey = 1, btName, btOpeningDebit, btOpeningCredit, btPeriodDebit, btPeriodCredit, btYearDebit, btYearCredit,
    btClosingDebit, btClosingCredit,
    btColumnCount = btClosingCredit
};

// 科目余额表 K1:M1: the account, item code and item name of the row picked for its ledger;
// the floating button's hot keys read them, and the ledger built from them clears them.
constexpr int kLedgerPickRow = 1;
enum LedgerPickColumn : int { lpAccount = 11, lpItemCode, lpItemName };

// Columns of 科目余额表02: key, name, the opening, then four columns a month from
// mtFirstMonth: debit, credit, closing debit, closing credit.
enum MonthlyTableColumn : int { mtKey = 1, mtName, mtOpeningDebit, mtOpeningCredit, mtFirstMonth, mtColumnCount = 52 };
enum MonthColumn : int { mcDebit, mcCredit, mcClosingDebit, mcClosingCredit, mcColumnsPerMonth };
constexpr int monthlyColumn(int month, MonthColumn c) { return mtFirstMonth + mcColumnsPerMonth * (month - 1) + c; }

// Columns of 科目余额表03: key, name, unit, then eight groups of three columns (quantity,
// unit price, amount) from their first column.
enum QuantityTableColumn : int {
    qtKey = 1, qtName, qtUnit, qtOpeningDebit, qtOpeningCredit = 7, qtPeriodDebit = 10, qtPeriodCredit = 13,
    qtYearDebit = 16, qtYearCredit = 19, qtClosingDebit = 22, qtClosingCredit = 25, qtColumnCount = 27
};
enum QuantityGroupColumn : int { qgQuantity, qgUnitPrice, qgAmount };

// Columns of the statement forms: a row's caption and its line number, then its amounts. The
// balance sheet has two such halves side by side (assets left, liabilities and equity right),
// each with two amounts; its signature line takes the first column of the left half, the
// second amount of the left half and the first of the right half.
enum StatementColumn : int {
    sfCaption = 1, sfLine, sfFirstAmount, sfSecondAmount,
    sfRightCaption, sfRightLine, sfRightFirstAmount, sfRightSecondAmount
};

// Columns of 科目汇总表.
enum SummaryTableColumn : int { stKey = 1, stName, stDebit, stCredit, stColumnCount = stCredit };

// 凭证表 row 1: the title stays in A1; the unit line stands in D1 as a formula on
// 账套基础信息表 C3, so a renamed unit shows at once. Templates and the settings page both
// write it from here.
inline const QString kVoucherTitle = QStringLiteral("凭 证 表");
constexpr int kVoucherUnitColumn = 4;
QString voucherUnitFormula();

// The 21 headers of 凭证表 row 2, as the header repair writes them.
QStringList voucherHeaders();
// The formula of 凭证表 column U for sheet row r (r >= 4): the sign flips at every new voucher.
QString voucherBandFormula(int row);
// The same written into `out`, whose buffer is reused: for comparing it with every line's U.
void voucherBandFormula(int row, QString& out);
// The headers AA2-AC2 of 科目设置表 written by imports, upgrade and conversion.
QStringList chartLateHeaders();

// Columns of 账套基础信息表: each setting's row holds its 序号, its name, its value and a note.
enum SettingsColumn : int { scNumber = 1, scItem, scValue, scNote };

// Columns of 固定资产表. Row 2 holds the unit line and, in L, the depreciation date; row 3 the
// headers; row 4 the empty row that carries the N-R formulas; the asset rows follow down to
// the row whose B is "合计". The user types A-M and S-U, N-R are the template's formulas.
enum FixedAssetColumn : int {
    faNumber = 1, faName, faClass, faDepartment, faAcquired, faQuantity, faUnit, faMethod, faLife, faCost,
    faDebitAccount, faResidualRate, faLocation, faMonthly, faPeriod, faYearToDate, faAccumulated, faNet,
    faDebitName, faNote, faCreditAccount,
    faUserLast = 24   // X: older registers keep typed columns up to here, right of the formulas
};
constexpr int kAssetDateRow = 2;
constexpr int kAssetDateColumn = faResidualRate;   // L2, the depreciation date
constexpr int kAssetCarrierRow = 4;                // the formula row above the asset rows

// Columns of 项目核算表 (items from row 3).
enum ItemColumn : int { icCode = 1, icLevel, icName, icBothSides };

// Columns of 项目核算科目期初余额表 (openings from row 3).
enum ItemOpeningColumn : int {
    ioCode = 1, ioLevel, ioName, ioCategory, ioDirection, ioItemCode, ioItemName, ioOpenDebit, ioOpenCredit,
    ioColumnCount = ioOpenCredit
};

// Columns of 费用分摊表 (rows from 4 down to the 合计 row): the item, its accounts, the amount
// and the months it is spread over, then one column per month.
enum AllocationColumn : int {
    acNumber = 1, acItem, acDebitAccount, acCreditAccount, acAmount, acMonths, acJanuary,
    acDecember = acJanuary + 11,
    acColumnCount = acDecember
};
constexpr int kAllocationFirstRow = 4;

// Sheets a workbook of that accounting system must hold, by the workbook's coding (0, 10, 20,
// 30; another code as small enterprise).
QStringList requiredSheets(int accountingSystem);

// Makes a fresh output sheet from a hidden template sheet: alerts and screen updating off
// (the caller switches them on at its end), the template looked up first (when it is missing
// nothing is deleted), the old output deleted, the template copied after (or before) the
// active sheet, renamed and hidden again. Single failing steps are skipped; the result is the
// renamed copy, or nullptr when no copy came about (missing template, a copy that could not
// take the output name, which is then removed), so a leftover "… (2)" is never filled.
// The last row of a sheet holding anything, a formula included (where a band column ends);
// none on an empty sheet.
std::optional<int> lastFilledRow(sheet::Worksheet& ws);

enum class Placement { AfterActive, BeforeActive };
sheet::Worksheet* CopyTemplateSheet(sheet::Workbook& workbook, const QString& templateName,
                                    const QString& outputName, Placement placement = Placement::AfterActive);

// The same in two steps, so that a report is written in full before its old output goes: the
// copy stands where CopyTemplateSheet puts it (after the sheet that is active once the old
// output is gone) under the copy's own name while the report is written into it; commit()
// then deletes the old output and gives the copy the output name. Without a commit (a write
// failed) the copy goes again, and the old output and the active sheet are as they were.
class StagedOutput {
public:
    StagedOutput(sheet::Workbook& workbook, const QString& templateName, const QString& outputName,
                 Placement placement = Placement::AfterActive);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    // The copy to write into; nullptr when none came about (the template is missing).
    sheet::Worksheet* sheet() const { return copy_; }
    // True when the copy has become the output; false (the copy removed) when the old output
    // could not go or the copy could not take its name.
    bool commit();

private:
    sheet::Workbook& wb_;
    QString output_;
    sheet::Worksheet* copy_ = nullptr;
    sheet::Worksheet* activeBefore_ = nullptr;
    bool oldDeletable_ = true;
    bool done_ = false;
};

} // namespace layout
