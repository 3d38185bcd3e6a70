#pragma once
// The ledgers of the database format as pure walks: the three-column ledger (明细账 and its
// general view, 总账) and the quantity-amount ledger of one account over a range of years, on
// request restricted to an auxiliary item and its sub-items. They take the account row, the
// item openings and the voucher lines (ledger order: 日期, 凭证字, 凭证号码, 凭证行号) and give
// the work rows; the grid texts of both pages come from here too, so the pages and dbtool
// show the same ledger. Amounts are whole cents, quantities ten-thousandths; computed unit
// prices are rounded half to even to two decimals.

#include "common/amount.h"
#include "platform/sheet/formula/cellvalue.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dbbooks {

// The account's row of 科目设置表 as the ledgers read it; `found` is false when the code
// matched no row or several.
struct LedgerAccount {
    bool found = false;
    QString code;                // the requested code, whether found or not
    QString direction, fullName, unit;
    common::Amount openingDebit, openingCredit;
    qint64 openingQuantityDebit = 0, openingQuantityCredit = 0;
    bool auxiliary = false;      // 是否辅助核算科目 is 是
    QString auxCategory;         // 辅助核算类别 as stored
    bool debitNormal() const { return direction == QStringLiteral("借"); }
    // The code, two blanks and the full name; empty without a row.
    QString title() const;
    // The category digit the item picker lists (the first character of 辅助核算类别), 0 when
    // the account keeps no items.
    int auxCategoryDigit() const;
};

// One row of 项目核算科目期初余额表 of the account.
struct ItemOpening {
    QString itemCode;
    common::Amount debit, credit;
};

// One voucher line of the account (or of a sub-account).
struct LedgerLine {
    int year = 0, month = 0, day = 0;
    QString voucherNo, summary, code, item;
    std::optional<common::Amount> debit, credit;
    std::optional<qint64> quantityDebit, quantityCredit;   // ten-thousandths
    std::optional<double> unitPrice;                       // 单价 as stored
};

// The item a ledger is restricted to; an empty code is none. A leaf item takes its own
// opening row, a parent the sum over every item whose code begins with its own.
struct LedgerItem {
    QString code;
    QString text;        // code, a blank and the full name (the caption's 【】 part)
    bool leaf = true;
    bool any() const { return !code.isEmpty(); }
};

struct YearSpan {
    int start = 0, end = 0;
};

// The labels of the opening and total rows: twenty blanks before the words.
const QString& openingLabel();
const QString& monthTotalLabel();
const QString& yearTotalLabel();

// A row of the three-column ledger.
struct LedgerRow {
    QString yearMonth;                         // YYYY-MM
    int day = 0;                               // 0: empty
    QString voucherNo, summary;
    std::optional<common::Amount> debit, credit;
    QString side;                              // 借, 贷 or 平
    std::optional<common::Amount> balance;
    bool isLine() const { return !voucherNo.isEmpty(); }
};

// A row of the quantity-amount ledger.
struct QuantityRow {
    QString yearMonth;
    int day = 0;
    QString voucherNo, summary;
    std::optional<common::Amount> debit, credit, balance;
    QString side;
    std::optional<qint64> quantityDebit, quantityCredit, quantityBalance;
    std::optional<double> priceDebit, priceCredit, priceBalance;
};

// Whether a requested code can be built: digits only, not empty. Any other code (nothing
// chosen, a placeholder read back) builds nothing and leaves the page as it was.
bool buildableCode(const QString& code);

// The opening of an item: the leaf item's own row when exactly one matches, else the sum
// over the rows whose item code begins with the item's.
common::Amount itemOpening(const std::vector<ItemOpening>& openings, const LedgerItem& item);

// The three-column walk. `lines` are the account's lines (and its sub-accounts') up to the
// end year in ledger order; lines of other accounts, other items or later years are left
// out here as the query would.
std::vector<LedgerRow> threeColumnRows(const LedgerAccount& account, const std::vector<ItemOpening>& openings,
                                       const std::vector<LedgerLine>& lines, YearSpan years, const LedgerItem& item);

// The quantity-amount walk (no item restriction).
std::vector<QuantityRow> quantityRows(const LedgerAccount& account, const std::vector<LedgerLine>& lines, YearSpan years);

// ---- Grid texts -----------------------------------------------------------------------------

// An amount in "Standard" (thousands separators, two decimals), empty for none or 0.
QString amountText(const std::optional<common::Amount>& a);
// A quantity or unit price in plain form, empty for none or 0.
QString quantityText(const std::optional<qint64>& q);
QString priceText(const std::optional<double>& p);

// The three-column grid as the page shows it: the data rows (column 0 the number, 1-8 the
// texts), the grid's row count and the rows to shade.
struct LedgerGrid {
    std::vector<QStringList> rows;   // grid rows 1 …, nine texts each
    int gridRows = 1;                // the grid's row count, header row included
    std::vector<int> shaded;         // grid rows of the total rows
    int currentCol = 5;              // the current cell's column on row 1
};
// Detail view: every work row at its number, the row after the last numbered, at least 30
// grid rows; general view (总账): the opening and total rows and the numbered empty row after.
LedgerGrid threeColumnGrid(const std::vector<LedgerRow>& rows, bool general);

// The quantity grid: fifteen texts a row, at least 30 grid rows.
LedgerGrid quantityGrid(const std::vector<QuantityRow>& rows);

// A quantity row as the cells A-N of a sheet, as the workbook's 数量金额明细账 holds them: the
// day, quantities, unit prices and amounts as numbers (a user sums the columns), the period,
// voucher, summary and side as texts; an empty cell for none or 0. The formats of the columns
// that show them: kQuantityCellFormat for the quantities and prices, kAmountCellFormat for the
// amounts (columns 7, 10, 14).
std::vector<sheet::CellValue> quantitySheetCells(const QuantityRow& row);
inline const QString kQuantityCellFormat = QStringLiteral("#,##0.00##");
inline const QString kAmountCellFormat = QStringLiteral("#,##0.00");

// The caption of Label4: "科目名称： ", the title and, for an item, 【text】.
QString ledgerCaption(const LedgerAccount& account, const LedgerItem& item);

// The viewer request of a double-clicked line (columns 1, 2 and 3 of its grid row); none for
// an opening, total or empty row.
struct VoucherRequest {
    QString yearMonth;   // YYYY-MM
    int year = 0, month = 0, day = 0;
    QString voucherNo;
};
std::optional<VoucherRequest> voucherOfRow(const QString& yearMonth, const QString& day, const QString& voucherNo);

// The find in a ledger grid: the first row from after `current` (wrapping to row 1) whose
// columns 1 to `lastCol` hold `text`; from column 5 on with the thousands separators
// removed. `rows` are the grid rows 1 … (index 0 is row 1); the last two grid rows are not
// searched. 0 when nothing matches.
int findInLedger(const std::vector<QStringList>& rows, int gridRows, int current, const QString& text, int lastCol);
// The top row that shows a found row: ten rows above it from row 26 on, else row 1.
int findTopRow(int row);

} // namespace dbbooks
