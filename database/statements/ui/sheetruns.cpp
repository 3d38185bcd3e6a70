/*
 * Connects the program state with the balance-sheet computation and export functions. The state
 * supplies the request, and a run hands back its settings and messages before its lines go to the
 * caller. One export computes its lines afresh, while the other writes the grid texts it is given.
 * Guard objects set the shared flags, so early returns and exceptions leave them at the same
 * values as success.
 */
#include "database/statements/ui/sheetruns.h"

#include "app/core/appstate.h"
#include "platform/ui/core/dialogs.h"

namespace dbstatementsui {

namespace {

// g_showAuxDetail back to 1 however a computation or export ends.
struct AuxDetailBack {
    app::AppState& as;
    ~AuxDetailBack() { as.flags.g_showAuxDetail = 1; }
};

} // namespace

dbstatements::SheetRunRequest sheetRunRequest(const app::AppState& as) {
    dbstatements::SheetRunRequest rq;
    rq.mdbPath = as.params.g_mdbPath;
    rq.year = as.period.g_reportYear;
    rq.month = as.period.g_reportEndMonth;
    rq.crossYear = as.flags.g_crossYearTotals == -1;
    rq.keepEmpty = as.flags.g_keepEmptyRows != 0;
    rq.checks = as.flags.g_statementRun == 0;
    return rq;
}

std::optional<accounting::LineMap> computeSheetLines(dbstatements::SheetForm form, app::AppState& as) {
    AuxDetailBack back{as};
    as.flags.g_showAuxDetail = 0;
    const dbstatements::SheetRun run = dbstatements::computeSheetLines(form, sheetRunRequest(as));
    // Settings are kept before the result is looked at, so a run that stops without lines still
    // passes on those it read.
    if (const auto& settings = run.balances.settings) app::keepDatabaseSettings(as, *settings);
    dbstatements::showSheetRunMessages(run, ui::facadeTalk());
    return run.lines;
}

sheet::Workbook* exportSmallEnterprise(app::AppState& as, sheet::Application& xl) {
    // The flag has to be up before computeSheetLines builds its request: at -1, sheetRunRequest
    // sets checks to false.
    StatementRunFlag running(as);
    AuxDetailBack back{as};
    if (!dbstatements::printWorkbookThere(ui::facadeTalk())) return nullptr;
    const std::optional<accounting::LineMap> lines = computeSheetLines(dbstatements::SheetForm::SmallEnterprise, as);
    if (!lines) return nullptr;
    const dbstatements::SheetHeader header =
        dbstatements::exportHeader(as.params.g_mdbPath, {as.period.g_reportYear, as.period.g_reportEndMonth});
    return dbstatements::writeSmallEnterpriseExport(xl, *lines, header, ui::facadeTalk());
}

sheet::Workbook* exportNonProfit(app::AppState& as, sheet::Application& xl, const dbstatements::CellTable& grid,
                                 const QString& dateCaption) {
    StatementRunFlag running(as);
    AuxDetailBack back{as};
    if (!dbstatements::printWorkbookThere(ui::facadeTalk())) return nullptr;
    const accounting::YearMonth period =
        dbstatements::nonProfitExportPeriod(dateCaption, {as.period.g_reportYear, as.period.g_reportEndMonth});
    // The period read from the caption stays in the state even if the export then returns nullptr.
    as.period.g_reportYear = period.year;
    as.period.g_reportEndMonth = period.month;
    return dbstatements::writeNonProfitExport(xl, grid, dbstatements::exportHeader(as.params.g_mdbPath, period),
                                              ui::facadeTalk());
}

StatementRunFlag::StatementRunFlag(app::AppState& a) : as(a) { as.flags.g_statementRun = -1; }
StatementRunFlag::~StatementRunFlag() { as.flags.g_statementRun = 0; }

} // namespace dbstatementsui
