#include "database/books/ui/edge.h"

#include "app/core/appstate.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"

namespace dbbooks {

namespace {

balances::BalanceRequest balanceOptions(const app::AppState& as) {
    balances::BalanceRequest rq;
    rq.year = as.period.g_reportYear;
    rq.month = as.period.g_reportEndMonth;
    rq.items = as.flags.g_showAuxDetail != 0;
    rq.crossYear = as.flags.g_crossYearTotals == -1;
    rq.keepEmpty = as.flags.g_keepEmptyRows != 0;
    return rq;
}

} // namespace

DbRunRequest dbRunRequest(const app::AppState& as) {
    const balances::BalanceRequest b = balanceOptions(as);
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
    rq.balance = balanceOptions(as);
    rq.balance.levelDigits = as.params.g_dicLevelDigits;
    rq.balance.levelNumber = as.params.g_dicLevelNumber;
    // Any code but 10, 20 and 30 is kept as small enterprise, as the result account always was.
    rq.system = common::systemOfStoreCode(as.params.g_accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
    rq.checks = as.flags.g_statementRun == 0;
    return rq;
}

DbBalanceResult runDbAccountBalances(app::AppState& as) { return runDbAccountBalances(as, dbRunRequest(as)); }

DbBalanceResult runDbAccountBalances(app::AppState& as, const DbRunRequest& rq) {
    DbRun run = runDbBalances(rq);
    if (const auto& settings = run.settings) app::keepDatabaseSettings(as, *settings);
    showDbRunMessages(run.result.report);
    return std::move(run.result);
}

DbBalanceResult runDbAccountBalances() { return runDbAccountBalances(app::state()); }

} // namespace dbbooks
