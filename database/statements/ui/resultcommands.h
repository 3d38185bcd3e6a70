#pragma once
// The edge of the database statements of results and cash flow: the requests of the program
// state, the messages shown, g_stepFailed after an empty period, and the balance runs the
// small-enterprise cash-flow statement takes its cash from. The pages and the tools call these;
// the computations themselves take requests (database/statements/income.h, cashflow.h).

#include "database/statements/activity.h"
#include "database/statements/cashflow.h"
#include "database/statements/income.h"

#include <optional>

namespace app {
struct AppState;
}

namespace dbstatementsui {

// The request of the program state: g_mdbPath and the report period (g_reportYear,
// g_reportStartMonth, g_reportEndMonth, g_reportQuarter); `itemCode` for a project statement.
dbstatements::ResultRequest resultRequest(const app::AppState& as, const QString& itemCode = QString());

// A run's stop shown (OK, system-modal); after the empty-period stop g_stepFailed is 1.
// The cell table, or none after a stop.
std::optional<dbstatements::CellTable> takeResult(app::AppState& as, const dbstatements::ResultRun& run);

// The cash-flow statement of the open account set for the period and balance options of the
// program state (g_showAuxDetail, g_crossYearTotals, g_keepEmptyRows; the checks while
// g_statementRun is 0). What the balance runs read is written back (the settings, g_stepFailed
// cleared, g_balanceEngineFailed after a data failure) and the messages are shown. None when
// it stopped.
std::optional<dbstatements::CellTable> runCashFlow(dbstatements::CashFlowForm form, app::AppState& as);

} // namespace dbstatementsui
