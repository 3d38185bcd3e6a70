#include "workbook/balances/state.h"

#include <algorithm>

namespace balances {

QString totalLabel() { return QStringLiteral("               合  计"); }
QString unclassifiedName() { return QStringLiteral("辅助核算未分类"); }

BalanceState& state() {
    static BalanceState s;
    return s;
}

void ensureRows(sheet::Block& rows, int columns) {
    if (rows.rows() == 0) rows = sheet::Block(kMaxRows, columns);
}

namespace {
// Rows 1 to the total row: the account rows up to the first empty key, then the empty row
// and the total; a table whose count was cut short still ends at its total.
void clearTable(sheet::Block& rows) {
    int r = 1;
    while (r <= rows.rows() && !rows(r, 1).isEmpty()) ++r;
    const int last = std::min(rows.rows(), std::max(r + 1, int(state().g_balanceRowCount) + 1));
    for (int i = 1; i <= last; ++i)
        for (int c = 1; c <= rows.cols(); ++c) rows(i, c) = sheet::CellValue();
}
} // namespace

void clearBalanceRows() { clearTable(state().g_balanceRows); }
void clearMonthlyRows() { clearTable(state().g_monthlyBalanceRows); }
void clearQuantityRows() { clearTable(state().g_quantityBalanceRows); }

void clearLookupTablesAfterTable() {
    BalanceState& s = state();
    for (Lookup* t : {&s.g_dicAccountName, &s.g_dicOpeningDebit, &s.g_dicOpeningCredit, &s.g_dicPeriodDebit,
                      &s.g_dicPeriodCredit, &s.g_dicYearDebit, &s.g_dicYearCredit, &s.g_dicSpare1, &s.g_dicSpare2,
                      &s.g_dicCategory, &s.g_dicReportLine1, &s.g_dicDirection})
        t->RemoveAll();
}

void resetState() { state() = BalanceState(); }

Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace balances
