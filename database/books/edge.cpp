// The edge of every command that runs the database balance engine: the request read of the
// program state, the flags, and the engine's messages shown.

#include "app/core/appstate.h"
#include "database/books/engine.h"
#include "database/store/settings.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/engine.h"

namespace dbbooks {

DbBalanceRequest dbBalanceRequest(const app::AppState& as) {
    DbBalanceRequest rq;
    // The period, the three options and the code structure, read as the workbook format reads them.
    rq.balance = balances::balanceRequest(as);
    // Any code but 10, 20 and 30 is kept as small enterprise, as the result account always was.
    rq.system = common::systemOfStoreCode(as.params.g_accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
    rq.checks = as.flags.g_statementRun == 0;
    return rq;
}

DbBalanceResult runDbAccountBalances(app::AppState& as) {
    // Cleared here, at the start of every run, so that no earlier stop lingers for a caller
    // that tests the flags.
    as.flags.g_stepFailed = 0;
    as.flags.g_balanceEngineFailed = 0;
    DbBalanceResult result;
    try {
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(as.params.g_mdbPath, settings);
        as.params.g_accountingSystem = settings.accountingSystem;
        as.params.g_codeStructure = settings.codeStructure;
        as.params.g_dicLevelDigits = settings.codeTables.levelDigits;
        as.params.g_dicNextLevelDigits = settings.codeTables.nextLevelDigits;
        as.params.g_dicLevelNumber = settings.codeTables.levelNumber;
        result = computeDbAccountBalances(as.params.g_mdbPath, dbBalanceRequest(as));
    } catch (const db::Error& e) {
        result = {};
        balances::BalanceFailure f;
        f.message = e.message();
        result.report.failure = f;
        result.stop = DbBalanceStop::DataError;
    }
    for (const QString& notice : result.report.notices)
        ui::MsgBox(notice, ui::vbOKOnly | (isResultAccountWarning(notice) ? 0 : ui::vbSystemModal));
    if (const auto& f = result.report.failure)
        ui::MsgBox(f->message, ui::vbOKOnly | (f->systemModal ? ui::vbSystemModal : 0), f->title);
    if (result.stop == DbBalanceStop::NoVouchers) as.flags.g_stepFailed = 1;
    if (result.stop == DbBalanceStop::DataError) as.flags.g_balanceEngineFailed = -1;
    return result;
}

DbBalanceResult runDbAccountBalances() { return runDbAccountBalances(app::state()); }

} // namespace dbbooks
