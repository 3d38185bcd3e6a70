#pragma once
// The edge every command of the database format runs the balance engine through: the request
// read of the program state, the file's settings written back into it, and the engine's
// messages shown. The balance page, its export, the closing window and the tool call it.

#include "database/books/engine.h"

namespace app {
struct AppState;
}

namespace dbbooks {

// The run request of the program state: g_mdbPath, g_reportYear, g_reportEndMonth,
// g_showAuxDetail (non-zero: item rows), g_crossYearTotals (−1), g_keepEmptyRows (non-zero)
// and g_statementRun (0: the balance checks).
DbRunRequest dbRunRequest(const app::AppState& as);
// The engine request of the program state as it stands (the accounting system and the code
// structure of AccountSetParams), for tests and tools that run the engine on a connection.
DbBalanceRequest dbBalanceRequest(const app::AppState& as);

// Runs runDbBalances on the request of the program state, writes the file's settings back into
// it (the accounting system, the code structure and its tables) and shows the run's messages.
// The returned result says how the run ended (its `stop`); after a stop the report has no rows.
DbBalanceResult runDbAccountBalances(app::AppState& as);
// The same with the request given (built of the state by dbRunRequest and changed).
DbBalanceResult runDbAccountBalances(app::AppState& as, const DbRunRequest& rq);
// The same on the program's one state.
DbBalanceResult runDbAccountBalances();

} // namespace dbbooks
