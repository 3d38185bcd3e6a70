#pragma once
// The balance commands' edge on the program state: the attachment refreshed with its code
// structure, the balance request of the report tab, and the engines' messages shown. Handlers
// and tools read the state here once and hand the engines the request.

#include "accounting/report.h"
#include "platform/ui/core/talk.h"

namespace sheet {
class Workbook;
}

namespace app {

struct AppState;

// The attached account set, attached afresh, with the code structure of AppState loaded
// when none is, or loaded again when `reload` (the account balances indent by it).
sheet::Workbook& attachWithCodeStructure(AppState& as, bool reload = false);
// The report tab's period and options: the year and end month and its three switches
// (g_showAuxDetail, g_crossYearTotals, g_keepEmptyRows); the database reads its own structure.
balances::BalanceRequest reportBalanceOptions(const AppState& as);
// The same with the workbook's code structure of the state.
balances::BalanceRequest balanceRequest(const AppState& as);

// Shows what a balance run left to say as every balance command shows it: the notices in
// order, then the failure (under its title, system-modal or not), and points at the row of
// 项目核算表 the failure names (the sheet shown and activated, its cell A selected). The
// messages go through `talk`; a failure that ends the command is thrown as ui::CommandStop.
// True when the run has its rows.
bool showBalanceMessages(sheet::Workbook& wb, const balances::RunMessages& run, const ui::Talk& talk);

} // namespace app
