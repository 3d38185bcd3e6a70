#pragma once
// The three balance-sheet commands of the report tab, run by the panel, the tools and the
// year's export on the program state: each reads the state once, asks the computing side
// (workbook/statements/balancesheet.h) and does what its result says: the stop message, the
// unbalanced question with the data checks, the sheet window.

#include "workbook/statements/balancesheet.h"

#include <functional>

namespace app { struct AppState; }

namespace statements {

// What a balance sheet asks of the panel, wired by the program: the panel minimised while it
// runs, and the data checks when 会小企01表 does not balance and the user wants them.
struct BalanceSheetHooks {
    std::function<void()> minimisePanel;
    std::function<void()> runDataChecks;
};
BalanceSheetHooks& balanceSheetHooks();

// Command4 (新准则格式 and the system's own formats).
Result runBalanceSheet(app::AppState& as);
// Command9 (原制度格式).
Result runBalanceSheetOldFormat(app::AppState& as);
// Command13 (小企业准则, 会小企01表).
Result runBalanceSheetSmallEnterprise(app::AppState& as);
// Whether the last of them wrote a balance sheet whose totals do not balance, for the tools'
// exit status.
bool lastBalanceSheetUnbalanced();

} // namespace statements
