#pragma once
// The small-enterprise income statement of the database format (会小企02表, tab 37), also
// restricted to one auxiliary item as the project income statement (项目利润表). It sums the
// voucher lines itself, not the balance engine: every 损益类 account names in 归属报表项目3
// the line it feeds, closing vouchers (损益结转 = 1) stay out, and the total lines are
// computed from the others. Amounts are whole cents; the result is the page's table of cell
// texts, so the page, the export and the tool read the same figures.

#include "accounting/income.h"
#include "common/amount.h"
#include "database/statements/balancesheet.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace dbstatements {

// The chart and voucher-line values, the prefix walk, the item match and the line totals are
// the shared rules of accounting/income.h.
using accounting::IncomeColumns;
using accounting::IncomeLines;
using accounting::ResultAccount;
using accounting::ResultPeriod;
using accounting::ResultVoucherLine;
using accounting::computeIncomeLines;
using accounting::itemMatches;
using accounting::prefixLengths;

inline constexpr int kIncomeGridRows = 33, kIncomeGridColumns = 6;
// The laid-out grid: header, line numbers and captions; no amounts.
CellTable incomeLayoutCells();
// The captions of lines 1-32, exactly as the form shows them.
const std::vector<QString>& incomeCaptions();
// The computed lines (营业利润, 利润总额, 净利润), always written.
bool isIncomeTotalLine(int line);
// The statement: a line whose total is 0 stays empty, the computed lines always show.
CellTable incomeCells(const IncomeLines& lines, int quarter);

// The page's texts and mode.
inline const QString kIncomeTitle = QStringLiteral("利 润 表");
inline const QString kProjectIncomeTitle = QStringLiteral("项目利润表");
QString noIncomeDataMessage();
QString incomeUsageNote();
QString noAuxAccountMessage();
// "编制单位： " and the unit, and in project mode the item in 【】.
QString incomeUnitLine(const QString& unitName, const QString& itemName = QString());

// ---- the open account set ----------------------------------------------------------------

// 科目设置表 in the chart's order with the given 归属报表项目 column (2 or 3).
std::vector<ResultAccount> readResultChart(const QString& mdbPath, int lineColumn);
// The income statement's selection: the whole previous year and the report year up to the
// end month, without closing lines, posted to accounts whose category begins with 损益类.
std::vector<ResultVoucherLine> readIncomeVoucherLines(const QString& mdbPath, int year, int endMonth);
// The activity statement's: the report year up to the end month, without closing lines.
std::vector<ResultVoucherLine> readActivityVoucherLines(const QString& mdbPath, int year, int endMonth);

// What a statement of results is asked for: the account set, the report period and, for the
// project income statement, the item's code.
struct ResultRequest {
    QString mdbPath;
    ResultPeriod period;
    QString itemCode;   // empty: the whole account set
};

// What it gives: the cell table, or a stop whose message the caller shows (OK, system-modal).
// `noData` marks the empty-period stop, after which the page empties its amounts.
struct ResultRun {
    std::optional<CellTable> cells;
    bool noData = false;
    std::optional<QString> stop;
};

// lrbiao01xieru without the grid: the income statement of the request's period, or of one
// item. A table that cannot be read stops with its message.
ResultRun computeIncome(const ResultRequest& request);

// The initials of the auxiliary categories the 损益类 accounts use, in the chart's order,
// each once (what the item picker lists by).
QString incomeAuxInitials(const QString& mdbPath);
// The item picker's entries for those initials: every item below its category entry whose
// code begins with one of them, in code order, as the code, four blanks and the full name.
inline const QString kItemEntryGap = QStringLiteral("    ");
QStringList incomeAuxItemEntries(const QString& mdbPath, const QString& initials);

} // namespace dbstatements
