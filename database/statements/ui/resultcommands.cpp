/*
 * State fields are packed into requests here, and what a computation returns is turned back into
 * message boxes and state flags, so that the computations need neither. The caller gets a cell
 * table or nothing.
 */
#include "database/statements/ui/resultcommands.h"

#include "app/core/appstate.h"
#include "platform/ui/core/dialogs.h"

namespace dbstatementsui {

using namespace dbstatements;

ResultRequest resultRequest(const app::AppState& as, const QString& itemCode) {
    const app::ReportPeriod& p = as.period;
    return {as.params.g_mdbPath, {p.g_reportYear, p.g_reportStartMonth, p.g_reportEndMonth, p.g_reportQuarter}, itemCode};
}

std::optional<CellTable> takeResult(app::AppState& as, const ResultRun& run) {
    // g_stepFailed is set here but not cleared; that is left to the caller.
    if (run.stop) {
        ui::MsgBox(*run.stop, ui::vbOKOnly | ui::vbSystemModal);
        if (run.noData) as.flags.g_stepFailed = 1;
    }
    return run.cells;
}

std::optional<CellTable> runCashFlow(CashFlowForm form, app::AppState& as) {
    CashFlowRequest request;
    request.mdbPath = as.params.g_mdbPath;
    request.year = as.period.g_reportYear;
    request.period = {as.period.g_reportStartMonth, as.period.g_reportEndMonth, as.period.g_reportQuarter};
    request.items = as.flags.g_showAuxDetail != 0;
    // Cross-year totals need exactly -1, while items and keepEmpty take any non-zero flag as on.
    request.crossYear = as.flags.g_crossYearTotals == -1;
    request.keepEmpty = as.flags.g_keepEmptyRows != 0;
    request.checks = as.flags.g_statementRun == 0;
    const CashFlowResult result = computeCashFlow(form, request);
    // Without a balance run both flags keep their former values.
    if (result.balancesRun) {
        as.flags.g_stepFailed = 0;
        as.flags.g_balanceEngineFailed = result.balanceDataFailed ? -1 : 0;
    }
    if (const auto& settings = result.settings) app::keepDatabaseSettings(as, *settings);
    for (const ShownMessage& m : result.messages) ui::MsgBox(m.text, m.flags, m.title);
    return result.cells;
}

} // namespace dbstatementsui
