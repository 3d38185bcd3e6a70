#pragma once
// Cash-flow items of the voucher lines: every cash line of 凭证表 whose 现金流量 cell is empty
// gets the statement line of its counter-entry, found in the neighbouring lines and named
// by the counter-entry's account (and, for the non-profit statement, its 摘要).
//
// The computing functions work on the lines as plain values, so the rules are tested over
// hand-made blocks; markCashFlowColumn reads 凭证表 and writes the cells they set.

#include "platform/sheet/model.h"
#include "workbook/statements/formats.h"

#include <QString>
#include <optional>
#include <vector>

namespace statements {

// One line of 凭证表 as the identification sees it, in sheet order from row 3; the empty rows
// among the dated lines are left out.
struct CashFlowLine {
    int month = 0;                   // 1-12 from column A; 0 when A is empty
    QString voucher;                 // column B as a comparison key; empty when B is empty
    QString summary;                 // column C
    bool hasCode = false;            // column D is not empty
    bool cash = false;               // the code's first four characters read at most 1012
    QString name;                    // column E
    std::optional<double> debit;     // column F; none when empty
    std::optional<double> credit;    // column G; none when empty
    bool hasItem = false;            // column Q already holds something
};

// An item per line: none where the line keeps its 现金流量 cell as it is.
using CashFlowItems = std::vector<std::optional<int>>;

// Items 1-18 of the small-enterprise statement.
CashFlowItems markCashFlowItems(const std::vector<CashFlowLine>& lines);
// Items 1-55 of the non-profit statement; 0 for a receivable whose income was not found.
CashFlowItems markCashFlowItemsNonProfit(const std::vector<CashFlowLine>& lines);

// The same two passes for a database account set's statements, over the report year's lines
// up to the month in voucher order: cash lines of amount 0 are classified too, and the data
// ends after the last line. The enterprise variant takes markCashFlowItems's tables; the
// non-profit one the counter test of markCashFlowItemsNonProfit, its outflow table, and an
// inflow table by account name with the revenue group refined by 摘要 (no receivable look-back).
// The lines are taken by value: a caller that moves them in spares a copy of the year.
CashFlowItems classifyCashFlowEnterprise(std::vector<CashFlowLine> lines);
CashFlowItems classifyCashFlowNonProfit(std::vector<CashFlowLine> lines);

// The item of a counter-entry by its account name (and amount for interest). Exposed for
// the pattern tables' tests.
int outflowItem(const QString& name, double debit);
int inflowItem(const QString& name);
int outflowItemNonProfit(const QString& name, double debit);

// The voucher-column key of a cell: numbers and texts never equal each other.
QString voucherKey(const sheet::CellValue& v);

enum class CashFlowKind { SmallEnterprise, NonProfit };

struct CashFlowRun {
    bool ok = false;
    int written = 0;       // cells of column Q set
    bool refused = false;  // items were found but 凭证表 is protected: nothing written
    QString message;       // why it stopped, naming the sheet or the cell
};

// Reads 凭证表 of the workbook, identifies, and writes only the Q cells it set, with the
// application's events off meanwhile. A bad cell or a protected sheet stops the run with
// column Q as it was.
CashFlowRun markCashFlowColumn(sheet::Workbook& wb, CashFlowKind kind);

// 自动设置现金流量 of the report tab: the small-enterprise identification of the attached
// workbook (nullptr: none is open), whatever its accounting system, and nothing else (no
// statement, no window changes). A stop shows its message.
Result runCashFlowItems(sheet::Workbook* wb);

} // namespace statements
