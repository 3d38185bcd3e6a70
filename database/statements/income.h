#pragma once
// The small-enterprise income statement of the database format (会小企02表, tab 37), also
// restricted to one auxiliary item as the project income statement (项目利润表). It sums the
// voucher lines itself, not the balance engine: every 损益类 account names in 归属报表项目3
// the line it feeds, closing vouchers (损益结转 = 1) stay out, and the total lines are
// computed from the others. Amounts are whole cents; the result is the page's table of cell
// texts, so the page, the export and the tool read the same figures.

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

// One row of 科目设置表 as the statements of results read it, in the chart's order.
struct ResultAccount {
    QString code, category, side;   // side: 余额方向, "借" for debit-natured
    std::optional<int> line;        // the form's 归属报表项目 column; none when empty
    QString auxCategory;            // 辅助核算类别
};

// One voucher line of the selection, in voucher order.
struct ResultVoucherLine {
    int year = 0, month = 0;
    int lineNo = 0;                 // 凭证行号
    QString code, name;
    std::optional<common::Amount> debit, credit;   // none when the side is empty
    QString item;                   // 核算项目
    bool closing = false;           // 损益结转 = 1
    common::Amount movement() const;   // debit − credit, an empty side 0
};

// The lengths of the prefixes a code adds to, longest first: from the code's own length
// down by two while at least 4, each lowered by one when it is no cumulative length of the
// code structure (so a three-digit level is stepped over).
std::vector<int> prefixLengths(int codeLength, const QMap<int, int>& levelDigits);

struct ResultPeriod {
    int year = 0, startMonth = 1, endMonth = 1;
    int quarter = 0;   // 0 month mode, 1-4 quarter (the heading)
};

// Whether a voucher line's 核算项目 belongs to the chosen item: its leading digits (after
// blanks) are the item code itself, so "1002 东区门店" is 1002 and "1002001" is not.
bool itemMatches(const QString& lineItem, const QString& itemCode);

// The line totals of the three columns (period, year to date, previous year) by line number,
// each signed by its accounts' 余额方向 (income credit − debit, expense debit − credit).
using IncomeColumns = std::array<common::Amount, 3>;
struct IncomeLines {
    bool empty = false;                  // no selected voucher line: the no-data message
    std::map<int, IncomeColumns> totals;
};

// The accounts whose category holds 损益类 and which name a line take part; a voucher line
// counts when the first four characters of its code are one of them, and adds to every
// participating account on its code's path. An account adds nothing to its line when a
// participating ancestor names the same line, so a posting counts once per line. With an
// item code only that item's lines count.
IncomeLines computeIncomeLines(const std::vector<ResultAccount>& chart, const std::vector<ResultVoucherLine>& lines,
                               const ResultPeriod& period, const QMap<int, int>& levelDigits,
                               const QString& itemCode = QString());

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
