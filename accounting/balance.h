#pragma once
// The account balance report of either format, from what a format's reader took in: the chart
// in its order (accounts, item rows, unclassified rows) and the sums of the voucher lines. The
// roll-up to every level of the code structure, the row figures, the total row and the result
// account are worked out here once; a reader keeps its own key rules, its bounds and its stop
// messages.

#include "accounting/report.h"
#include "common/accountingsystem.h"
#include "common/amount.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace accounting {

// When a line falls: a year before the report year, the report year before the report month,
// or the report month.
enum class LinePeriod { EarlierYear, Year, Month };

// Sums of voucher lines, each side in whole cents: the years before the report year, the
// report year up to the report month, and the report month.
struct LineSums {
    common::Amount earlyDebit, earlyCredit;
    common::Amount yearDebit, yearCredit;
    common::Amount periodDebit, periodCredit;
    void add(LinePeriod when, common::Amount debit, common::Amount credit);
    LineSums& operator+=(const LineSums& other);
    bool operator==(const LineSums&) const = default;
};

// One row of the chart as a format reads it: an account, an item of an auxiliary account or
// such an account's unclassified row. `row` is its balance row but for the figures (the
// format decides its key, code, level and texts).
struct ChartRow {
    balances::BalanceRow row;
    common::Amount openDebit, openCredit;   // the opening at 1 January as stored, in cents
    QString shownCode;                      // the code as the chart shows it, trimmed
    bool nextLonger = false;                // the chart's next account has a longer code
};

struct Chart {
    common::AccountingSystem system = common::AccountingSystem::SmallEnterprise;
    std::vector<ChartRow> rows;             // in the order of the table
};

// The sums of one account code of the lines, with the keys of every level it rolls up to as
// the format keys them (the code's own first). A key of no chart row adds nowhere.
struct CodeSums {
    QStringList levels;
    LineSums sums;
};
// The sums of one row key (an item row, an unclassified row): added to that row only.
struct RowSums {
    QString key;
    LineSums sums;
};
struct PostedSums {
    std::vector<CodeSums> codes;
    std::vector<RowSums> rows;
};

// The lengths a code of `length` characters rolls up to, longest first: from the length down in
// steps of 2 while at least 4, a length that ends no level of the structure (`levelDigits`) lowered
// by 1 first. Linear in the code's length.
std::vector<qsizetype> rollupLengths(qsizetype length, const QMap<int, int>& levelDigits);

// The number form of a code of digits, the key of its row: one blank, then the digits without
// leading zeros ("01001" -> " 1001"); exact at any length.
QString numberKey(QStringView digits);
// The number-form keys of every level a code of digits rolls up to. A key longer than
// `longestKey` characters can name no chart row and is left out, so a code of any length
// costs time in proportion to its length.
QStringList numberLevelKeys(const QString& digits, const QMap<int, int>& levelDigits, qsizetype longestKey);

// The result account of the accounting system: the level-1 accounts (five-character keys) named
// as the system's result account give their code and report lines, the later one winning.
balances::ResultAccount resultAccount(const Chart& chart);
// Whether the chart has the result account of its system with a report line on it.
bool hasResultAccount(common::AccountingSystem system, const balances::ResultAccount& result);
// The warning of a chart without it.
QString resultAccountWarning(common::AccountingSystem system);

// A row's figures: the earlier years carried into the opening, which is netted to the row's
// side; the closing from the openings as stored (cross-year) or as carried. None when the row
// is left out: no figure at all and empty rows not kept.
std::optional<balances::BalanceFigures> rowFigures(bool debitSide, common::Amount openDebit, common::Amount openCredit, const LineSums& s,
                                                   bool crossYear, bool keepEmpty);
// Adds a level-1 row's figures to the total.
void addToTotal(balances::BalanceFigures& total, const balances::BalanceFigures& row);

// The report: the sums rolled up into the chart rows, the rows that have figures (or every
// row, `keepEmpty`) in chart order, the total of the rows with five-character keys and the
// result account. It sets no notice and no failure; a reader bounds the rows itself.
balances::BalanceReport balanceReport(const balances::BalanceRequest& request, const Chart& chart, const PostedSums& sums);

} // namespace accounting
