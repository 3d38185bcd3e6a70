#include "app/core/balancerequest.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"

namespace app {

sheet::Workbook& attachWithCodeStructure(AppState& as, bool reload) {
    AttachSpreadsheet();
    sheet::Workbook& wb = *as.link.g_workbook;
    if (reload || as.params.g_dicLevelDigits.isEmpty()) LoadCodeStructure(wb);
    return wb;
}

balances::BalanceRequest reportBalanceOptions(const AppState& as) {
    balances::BalanceRequest rq;
    rq.year = as.period.g_reportYear;
    rq.month = as.period.g_reportEndMonth;
    rq.items = as.flags.g_showAuxDetail != 0;
    rq.crossYear = as.flags.g_crossYearTotals == -1;
    rq.keepEmpty = as.flags.g_keepEmptyRows != 0;
    return rq;
}

balances::BalanceRequest balanceRequest(const AppState& as) {
    balances::BalanceRequest rq = reportBalanceOptions(as);
    rq.levelDigits = as.params.g_dicLevelDigits;
    rq.levelNumber = as.params.g_dicLevelNumber;
    return rq;
}

} // namespace app
