/*
 * Carries a balance run from the program state to the engine and back. dbRunRequest copies the
 * paths, period and switches out of the state, so runDbBalances receives a plain request and not
 * the state itself. The settings it read are kept in the state before its messages are shown, and
 * the result goes to the caller. dbBalanceRequest builds the engine's other request from the same
 * state.
 */
#include "database/books/ui/edge.h"

#include "app/core/appstate.h"
#include "app/core/balancerequest.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"

namespace dbbooks {

DbRunRequest dbRunRequest(const app::AppState& as) {
    const balances::BalanceRequest b = app::reportBalanceOptions(as);
    DbRunRequest rq;
    rq.mdbPath = as.params.g_mdbPath;
    rq.year = b.year;
    rq.month = b.month;
    rq.items = b.items;
    rq.crossYear = b.crossYear;
    rq.keepEmpty = b.keepEmpty;
    rq.checks = as.flags.g_statementRun == 0;
    return rq;
}

DbBalanceRequest dbBalanceRequest(const app::AppState& as) {
    DbBalanceRequest rq;
    rq.balance = app::balanceRequest(as);
    // Any code but 10, 20 and 30 is kept as small enterprise, as the result account always was.
    rq.system = common::systemOfStoreCode(as.params.g_accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
    rq.checks = as.flags.g_statementRun == 0;
    return rq;
}

DbBalanceResult runDbAccountBalances(app::AppState& as) { return runDbAccountBalances(as, dbRunRequest(as)); }

DbBalanceResult runDbAccountBalances(app::AppState& as, const DbRunRequest& rq) {
    DbRun run = runDbBalances(rq);
    // A run that brings back no settings leaves the state as it was.
    if (const auto& settings = run.settings) app::keepDatabaseSettings(as, *settings);
    showDbRunMessages(run.result.report, ui::facadeTalk());
    // result is a member of run, so a plain return would copy it; the move hands the report over.
    return std::move(run.result);
}

DbBalanceResult runDbAccountBalances() { return runDbAccountBalances(app::state()); }

} // namespace dbbooks
