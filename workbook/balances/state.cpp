#include "workbook/balances/state.h"

namespace balances {

QString totalLabel() { return QStringLiteral("               合  计"); }
QString unclassifiedName() { return QStringLiteral("辅助核算未分类"); }

BalanceState& state() {
    static BalanceState s;
    return s;
}

void clearBalanceRows() { state().g_balanceRows = sheet::Block(kMaxRows, kBalanceColumns); }
void clearMonthlyRows() { state().g_monthlyBalanceRows = sheet::Block(kMaxRows, kMonthlyColumns); }
void clearQuantityRows() { state().g_quantityBalanceRows = sheet::Block(kMaxRows, kQuantityColumns); }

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
