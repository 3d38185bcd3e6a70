#pragma once
// The balance commands' edge on the program state: the attachment refreshed with its code
// structure, and the balance request of the report tab. Handlers and tools read the state
// here once and hand the engines the request.

#include "accounting/report.h"

namespace sheet {
class Workbook;
}

namespace app {

struct AppState;

// The attached account set, attached afresh, with the code structure of AppState loaded
// when none is, or loaded again when `reload` (the account balances indent by it).
sheet::Workbook& attachWithCodeStructure(AppState& as, bool reload = false);
// The request of the report tab: the period's year and end month, its three options
// (g_showAuxDetail, g_crossYearTotals, g_keepEmptyRows) and the code structure.
balances::BalanceRequest balanceRequest(const AppState& as);

} // namespace app
