/*
 * Exports the account balance table for the period held in the program state. The request is
 * prepared first, then exportBalanceTable gets a callback that runs the engine, and a finished
 * workbook is passed to the window hook if one is set.
 */
#include "database/books/ui/balanceexport.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/books/ui/edge.h"
#include "database/books/export.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"

namespace dbbooks {

namespace {

// Fills the missing period in the shared state, not in a copy, so the engine run in the callback
// finds the same year and month as the request.
BalanceExportRequest prepareExport(app::AppState& as) {
    app::ReportPeriod& p = as.period;
    // no period chosen yet in this run of the program: the last voucher's month
    if (p.g_reportYear == 0) {
        p.g_reportYear = as.link.g_lastVoucherYear;
        p.g_reportEndMonth = as.link.g_lastVoucherMonth;
    }
    if (p.g_reportEndMonth == 0) p.g_reportEndMonth = as.link.g_lastVoucherMonth;
    return {as.params.g_unitName, p.g_reportYear, p.g_reportEndMonth, as.flags.g_crossYearTotals == -1, ui::facadeTalk()};
}

} // namespace

sheet::Workbook* exportBalanceTableOfState(app::AppState& as) {
    sheet::Workbook* book = exportBalanceTable(app::spreadsheetApplication(), prepareExport(as), [&]() -> std::optional<balances::BalanceReport> {
        // the engine's checks stay silent for an export
        DbRunRequest rq = dbRunRequest(as);
        rq.checks = false;
        DbBalanceResult run = runDbAccountBalances(as, rq);
        // An empty result tells exportBalanceTable that there is no report to write.
        if (run.stop != DbBalanceStop::None) return std::nullopt;
        return std::move(run.report);
    });
    if (book)
        ui::tryStep([&] {
            if (app::hooks().showWorkbookWindow) app::hooks().showWorkbookWindow(book);
        });
    return book;
}

} // namespace dbbooks
