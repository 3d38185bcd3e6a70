/*
 * Lays finished reports out as blocks of cell values and touches no sheet itself. The monthly,
 * quantity and summary builders fill their blocks here, while the account balance builder prepares
 * indented lines and leaves the placing to the layout module. Account rows of the monthly and
 * quantity tables go through putAmount and putNumber, which skip zeros; number writes a value
 * whatever it is. Block rows and columns count from 1 and the report vectors from 0, so the loops
 * shift by one. Amounts turn into doubles at the moment they are written.
 */
#include "workbook/balances/tables.h"

#include "workbook/balances/hooks.h"
#include "workbook/balances/keys.h"
#include "sheetlayout/balancetable.h"
#include "sheetlayout/layout.h"

namespace balances {

using common::Amount;
using sheet::CellValue;
namespace L = ::layout;

namespace {

// An account row's amount: empty when it is 0.
void putAmount(sheet::Block& b, int r, int c, Amount a) {
    // The zero test is made on the Amount itself, before the conversion to double.
    if (!a.isZero()) b(r, c) = CellValue::number(a.toDouble());
}

// For quantities and unit prices, which arrive as doubles. The comparison with 0 is exact, so a
// tiny remainder is still written.
void putNumber(sheet::Block& b, int r, int c, double d) {
    if (d != 0) b(r, c) = CellValue::number(d);
}

// Used where a zero has to show: the total rows and the whole summary table.
CellValue number(Amount a) { return CellValue::number(a.toDouble()); }

} // namespace

sheet::Block balanceTableBlock(const BalanceReport& report) { return balanceTableBlock(report, totalLabel()); }

sheet::Block balanceTableBlock(const BalanceReport& report, const QString& totalText) {
    std::vector<L::BalanceTableLine> lines;
    lines.reserve(report.rows.size());
    // The indent follows the level stored in the row; the other three tables derive theirs from
    // the key.
    for (const BalanceRow& row : report.rows) lines.push_back({row.key, fullWidthSpaces(row.level) + row.name, row.figures.columns()});
    return L::balanceTableBlock(lines, report.total.columns(), totalText);
}

sheet::Block monthlyTableBlock(const MonthlyReport& report) {
    const int k = int(report.rows.size());
    // Three accounts give five rows: 1 to 3 for the accounts, 4 empty, 5 for the total. A report
    // without accounts still gives two rows, the second being the total.
    sheet::Block b(k + 2, L::mtColumnCount);
    for (int i = 0; i < k; ++i) {
        const MonthlyRow& row = report.rows[std::size_t(i)];
        const int r = i + 1;
        b(r, L::mtKey) = CellValue::text(row.key);
        b(r, L::mtName) = CellValue::text(fullWidthSpaces(lengthIndent(row.key)) + row.name);
        putAmount(b, r, L::mtOpeningDebit, row.openingDebit);
        putAmount(b, r, L::mtOpeningCredit, row.openingCredit);
        // With report.months at 3, the columns of months 4 to 12 stay empty in the account rows.
        for (int m = 1; m <= report.months; ++m) {
            const MonthFigures& f = row.months[std::size_t(m - 1)];
            putAmount(b, r, L::monthlyColumn(m, L::mcDebit), f.debit);
            putAmount(b, r, L::monthlyColumn(m, L::mcCredit), f.credit);
            putAmount(b, r, L::monthlyColumn(m, L::mcClosingDebit), f.closingDebit);
            putAmount(b, r, L::monthlyColumn(m, L::mcClosingCredit), f.closingCredit);
        }
    }
    const int t = k + 2;
    const MonthlyRow& total = report.total;
    b(t, L::mtName) = CellValue::text(totalLabel());
    b(t, L::mtOpeningDebit) = number(total.openingDebit);
    b(t, L::mtOpeningCredit) = number(total.openingCredit);
    // The total row runs through all twelve months whatever report.months says, so total.months
    // must hold at least twelve entries.
    for (int m = 1; m <= 12; ++m) {
        const MonthFigures& f = total.months[std::size_t(m - 1)];
        b(t, L::monthlyColumn(m, L::mcDebit)) = number(f.debit);
        b(t, L::monthlyColumn(m, L::mcCredit)) = number(f.credit);
        b(t, L::monthlyColumn(m, L::mcClosingDebit)) = number(f.closingDebit);
        b(t, L::monthlyColumn(m, L::mcClosingCredit)) = number(f.closingCredit);
    }
    return b;
}

sheet::Block quantityTableBlock(const QuantityReport& report) {
    const int k = int(report.rows.size());
    sheet::Block b(k + 2, L::qtColumnCount);
    for (int i = 0; i < k; ++i) {
        const QuantityRow& row = report.rows[std::size_t(i)];
        const int r = i + 1;
        b(r, L::qtKey) = CellValue::text(row.key);
        b(r, L::qtName) = CellValue::text(fullWidthSpaces(quantityIndent(row.key)) + row.name);
        // the unit as the chart holds it
        if (row.unit.number) b(r, L::qtUnit) = CellValue::number(*row.unit.number);
        else if (!row.unit.text.isEmpty()) b(r, L::qtUnit) = CellValue::text(row.unit.text);
        // Pairs the first column of a group with its figures; the qg offsets then pick quantity,
        // price and amount inside the group. The pointers refer to row, which outlives the loop
        // below.
        const std::pair<int, const QuantityFigures*> groups[] = {
            {L::qtOpeningDebit, &row.openingDebit}, {L::qtOpeningCredit, &row.openingCredit},
            {L::qtPeriodDebit, &row.periodDebit},   {L::qtPeriodCredit, &row.periodCredit},
            {L::qtYearDebit, &row.yearDebit},       {L::qtYearCredit, &row.yearCredit},
            {L::qtClosingDebit, &row.closingDebit}, {L::qtClosingCredit, &row.closingCredit}};
        for (const auto& [column, f] : groups) {
            putNumber(b, r, column + L::qgQuantity, f->quantity.toDouble());
            // A missing price and a price of 0 both leave the cell empty.
            if (f->price) putNumber(b, r, column + L::qgUnitPrice, f->price->toDouble());
            putAmount(b, r, column + L::qgAmount, f->amount);
        }
    }
    const int t = k + 2;
    b(t, L::qtName) = CellValue::text(totalLabel());
    // The order here must match that of report.totals, since g indexes both. Quantities and prices
    // get no total.
    const int first[] = {L::qtOpeningDebit, L::qtOpeningCredit, L::qtPeriodDebit, L::qtPeriodCredit,
                         L::qtYearDebit,    L::qtYearCredit,    L::qtClosingDebit, L::qtClosingCredit};
    for (std::size_t g = 0; g < 8; ++g) b(t, first[g] + L::qgAmount) = number(report.totals[g]);
    return b;
}

sheet::Block summaryTableBlock(const SummaryReport& report) {
    const int k = int(report.rows.size());
    // Two accounts give five rows: the total stands in row 4, with rows 3 and 5 empty.
    sheet::Block b(k + 3, L::stColumnCount);
    for (int i = 0; i < k; ++i) {
        const SummaryRow& row = report.rows[std::size_t(i)];
        b(i + 1, L::stKey) = CellValue::text(row.key);
        b(i + 1, L::stName) = CellValue::text(fullWidthSpaces(lengthIndent(row.key)) + row.name);
        b(i + 1, L::stDebit) = number(row.debit);
        b(i + 1, L::stCredit) = number(row.credit);
    }
    b(k + 2, L::stName) = CellValue::text(totalLabel());
    b(k + 2, L::stDebit) = number(report.totalDebit);
    b(k + 2, L::stCredit) = number(report.totalCredit);
    return b;
}

} // namespace balances
