#pragma once
// The two balance sheets of the database format: 会小企01表 (tab 29) and 会民非01表 (tab 33).
// Their grids' captions and line numbers are data here; a computation turns a balance report
// into signed line tables (whole cents, debit minus credit, by line number) and the page's
// texts are made from those tables. The page, the export and the print all read the same
// cell table, so nothing here knows a widget.

#include "common/accountingsystem.h"
#include "accounting/report.h"
#include "accounting/statement.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dbstatements {

enum class SheetForm {
    SmallEnterprise,   // 会小企01表, 归属报表项目3
    NonProfit,         // 会民非01表, 归属报表项目1
};

// One grid row of a statement: the asset side (columns 1, 2) and the other side (5, 6). A line
// of 0 means the row carries no line number and no amounts.
struct SheetRow {
    QString leftCaption;
    int leftLine = 0;
    QString rightCaption;
    int rightLine = 0;
};

// A range of cells painted as a total band.
struct Band {
    int firstRow, lastRow, firstColumn, lastColumn;
};

struct SheetLayout {
    QString formatString;               // the header row's format string
    std::vector<int> columnWidths;      // twips, columns 0-8
    std::vector<SheetRow> rows;         // grid rows 1 … n
    std::vector<Band> bands;
    QString title;                      // 资产负债表
    QString formCode;                   // 会小企01表, 会民非01表
    QString unitCaption;                // 金额单位：元
    bool closingFirst = false;          // columns 3/7 期末余额 (small enterprise) or 年初数
    int gridRows() const { return int(rows.size()) + 1; }
};
const SheetLayout& sheetLayout(SheetForm form);

inline constexpr int kGridColumns = 9;
// The page's hint before the first figures (small-enterprise page only).
QString pageHint();

// ---- computation ------------------------------------------------------------------------

struct SheetLines {
    accounting::LineMap lines;   // opening (start of the year) and closing (end of the month)
    bool stopped = false;
    QString message;             // the missing-line message, shown under the run title
};

// The level-1 rows of a balance report onto the form's lines: 损益类 onto the result account's
// line, the inventory breakdown of 存货 in a small-enterprise set, and in 会民非01表 the
// restricted leaves moved from the unrestricted to the restricted net-asset line. A level-1
// row without a line stops with the form's message naming its key.
SheetLines computeLines(SheetForm form, const balances::BalanceReport& report, std::optional<common::AccountingSystem> system);

// The message of a level-1 account without a line on this form.
QString missingLineMessage(SheetForm form, const QString& key);

// The lines that are totals on the form, computed from the detail lines.
const std::vector<int>& totalLines(SheetForm form);
// A total line's value (net credit on the right-hand side, as the sheet shows it): opening
// and closing.
accounting::LineAmounts totalOf(SheetForm form, int line, const accounting::LineMap& lines);

// Whether the form's two totals (its last row: 资产合计 or 资产总计 against the other side's
// 总计) agree at the start of the year and at the month's end.
bool sheetBalances(SheetForm form, const accounting::LineMap& lines);
// What a run says of a sheet that does not balance.
QString unbalancedSheetWarning();

// ---- cell texts -------------------------------------------------------------------------

// Rows × 9 columns of texts, row 0 the header.
using CellTable = std::vector<QStringList>;

// The laid-out grid: header texts, row numbers, captions and line numbers; no amounts.
CellTable layoutCells(SheetForm form);
// The amounts of the computed lines written into a laid-out table (earlier amounts emptied):
// 会小企01表 shows every numbered line ("0.00" included), 会民非01表 a detail line only when
// it is not zero; totals always.
void writeAmounts(SheetForm form, const accounting::LineMap& lines, CellTable& cells);
// The amount columns of the two sides: opening and closing.
struct AmountColumns {
    int leftOpening, leftClosing, rightOpening, rightClosing;
};
AmountColumns amountColumns(SheetForm form);

// "Standard": 1,234.50, -0.50, 0.00.
QString standardText(common::Amount a);

} // namespace dbstatements
