#pragma once
// Rules of the data check that other areas judge a set by as well (the import, after it wrote
// 科目设置表 and 凭证表): the openings against their children and their first-level totals,
// each row's report lines and codes against the row above it (数据检查1), the lines posted to
// accounts that are no leaves and the order of the voucher dates (数据检查2) and the balance of each voucher (平衡检查). The steps report what
// these find in their own way; the texts naming a finding are shared (the steps adding their
// prefixes and tails) but for the totals, which 数据检查1 sets out over several lines.

#include "workbook/check/voucherblock.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class CellValue;
class Worksheet;
}

namespace check {

// ---- openings against their children ---------------------------------------------------------

// A level cell of 科目设置表 as the roll-up reads it: a whole number from 1 to 6.
std::optional<int> rollUpLevel(const sheet::CellValue& v);
// An account's net opening, P − Q; none when either cell reads as no number.
std::optional<double> openingNet(const sheet::CellValue& p, const sheet::CellValue& q);

// The roll-up of the openings, walked from the last account of 科目设置表 up: each row's net
// adds to its level's sum, and a row whose next row is one level deeper is a parent, held
// against the sum of that level since the last parent of its level (its children's).
class OpeningRollUp {
public:
    // The row's level and net, the level of the row below it (none below the last row) and
    // whether it is the last row; true when it is a parent whose net (or an unreadable one)
    // differs from its children's at cents.
    bool differs(std::optional<int> level, std::optional<double> net, std::optional<int> below, bool last);
    // The children's sum the last parent was held against.
    double children() const { return children_; }

private:
    void add(int level, const std::optional<double>& net);
    std::array<double, 8> sums_{};
    double children_ = 0;
};

// A parent of 科目设置表 whose opening differs from its children's.
struct OpeningFinding {
    int row = 0;
    QString code, name;              // as the cells print them
    std::optional<double> net;       // none: a cell of P or Q that is no number
    double children = 0;
};
// The findings of the roll-up over the sheet as it stands, from the last account up.
std::vector<OpeningFinding> openingFindings(sheet::Worksheet& chart);
// "科目设置表 第 80 行，科目代码 122101, 科目名称 …… 的期初余额与其下级科目期初余额合计值不一致"
QString openingFindingText(int row, const QString& code, const QString& name);

// The openings of the first-level accounts added up, debits and credits apart; they balance at
// cents.
class OpeningTotals {
public:
    // A row of 科目设置表: whether it is a first-level account's (a code of four characters), P and Q.
    void add(bool firstLevel, const sheet::CellValue& p, const sheet::CellValue& q);
    double debit() const { return debit_; }
    double credit() const { return credit_; }
    bool balanced() const;

private:
    double debit_ = 0, credit_ = 0;
};
// The totals over the sheet as it stands.
OpeningTotals openingTotals(sheet::Worksheet& chart);
// "科目设置表中一级科目年初余额借方合计 1,000.00，贷方合计 900.00，借贷方合计值不平，差额 100.00"
QString openingTotalsText(const OpeningTotals& totals);

// ---- a row of 科目设置表 on its own and against the row above it -----------------------------

// A value as VB's CStr prints it; errors have no text.
QString printedText(const sheet::CellValue& v);

// A cell of 科目设置表 by sheet row and column, as one snapshot of the sheet holds it.
using ChartCell = std::function<const sheet::CellValue&(int row, int col)>;

// A finding on one row: the cells of that row it names and its text after "…中第 12"
// ("行 A列【科目编码】 与 …").
struct RowFinding {
    int firstCol = 0, lastCol = 0;
    QString text;
};

// A level-1 row's report lines left blank: 归属报表项目1, and 2 and 3 where the accounting
// system (0/10/20/30) has all three.
// Each returns nothing for a row the rule does not concern.
std::vector<RowFinding> blankReportLines(const ChartCell& cell, int row, int accountingSystem);
// A row that is no level-1 row against the row above it (none above it at the first data row):
// the category, the level's step and the code's parent and level-1 account. `levelDigits`
// maps a code's length to the digits of its last level.
std::vector<RowFinding> rowAgainstAbove(const ChartCell& cell, int row, const QMap<int, int>& levelDigits);

// The findings of both over the sheet as it stands, from the last account up, each as
// "科目设置表 中第 18行 V列【归属报表项目1】为空白，…".
QStringList chartRowFindings(sheet::Worksheet& chart, const QMap<int, int>& levelDigits, int accountingSystem);

// ---- the lines posted to leaf accounts -----------------------------------------------------

// Whether a row of 科目设置表 is a parent's: the code of the row below it is longer than its own
// (both as their cells print them).
bool parentRow(const QString& code, const QString& codeBelow);
// The rows of 凭证表 whose code is no leaf account's of 科目设置表, from the last line up.
std::vector<int> nonLeafLineRows(sheet::Worksheet& chart, sheet::Worksheet& vouchers);
// "凭证表 中第 12行 D列【科目编码】为非末级科目或其他错误值，请重新录入。"
QString nonLeafText(int row);

// ---- the order of the voucher dates ----------------------------------------------------------

// A dated line against the line above it: an earlier year, or an earlier month of the same
// year. A date without year or month counts as both.
struct DateOrder {
    bool yearBack = false, monthBack = false;
};
DateOrder dateOrder(const VoucherBlock& block, int row);
// "凭证表第 12 行，日期中的年份小于上一行日期年份", and the same of the month.
QString yearBackText(int row);
QString monthBackText(int row);

// ---- the balance of each voucher -------------------------------------------------------------

// The vouchers of 凭证表 whose debits and credits differ by more than 0.001, the amounts as
// their cells show them, each by its first row, from the last voucher up.
std::vector<int> unbalancedVoucherRows(sheet::Worksheet& vouchers);
// "凭证表 第 12 行 所在的凭证组可能借贷不平"
QString unbalancedText(int row);

} // namespace check
