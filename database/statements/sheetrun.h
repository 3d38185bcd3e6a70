#pragma once
// The balance sheets run on the open account set (g_mdbPath) from the program state: the
// fillers' computation behind the pages and the tool, and the two exports into a new
// workbook made from the print workbook. Messages go through the dialogs facade; every flag
// a run changes (g_showAuxDetail, g_statementRun, g_stepFailed) is left as a completed run
// leaves it, however it ends.

#include "database/statements/balancesheet.h"
#include "database/statements/sheetexport.h"

#include <optional>

namespace app {
struct AppState;
}

namespace dbstatements {

// The form of a page tab (29, 33); none for another tab.
std::optional<SheetForm> sheetFormOfTab(int tab);

// zcbiao01xieru / zcbiao11xieru without the grid: the balance engine for g_reportYear and
// g_reportEndMonth, then the line tables. None when the run stopped: no vouchers (the
// engine's message, g_stepFailed back to 0), the engine's stop on bad data, or a level-1
// account without a line (its message shown here).
std::optional<accounting::LineMap> computeSheetLines(SheetForm form, app::AppState& as);

// The page's cell texts of a computation: the laid-out table with the amounts written.
CellTable sheetCells(SheetForm form, const accounting::LineMap& lines);

// The header of an export: unit, signatories (settings rows 2, 3, 6, 4) and the accounting
// system read from the account set, the period of the program state.
SheetHeader exportHeader(const app::AppState& as);

// Command39: 资产负债表 in a new workbook from 资产负债表模板03, computed afresh. nullptr when
// it stopped (its message shown; no workbook is left open).
sheet::Workbook* exportSmallEnterprise(app::AppState& as, sheet::Application& xl);
// Command88: 资产负债表 from 资产负债表模板10 with the texts of the page's grid. The report
// period becomes the date the page's label shows, when it reads as one.
sheet::Workbook* exportNonProfit(app::AppState& as, sheet::Application& xl, const CellTable& grid,
                                 const QString& dateCaption);

// The opening and closing every export shares. printWorkbookThere fetches the print workbook
// when missing; false with its message shown when it still is. openExportWorkbook makes a new
// workbook holding a copy of its template sheet as `outputName`; nullptr when it stopped (its
// message shown). finishExport puts alerts, screen updating and automatic calculation back on.
bool printWorkbookThere();
sheet::Workbook* openExportWorkbook(sheet::Application& xl, const QString& templateName, const QString& outputName);
void finishExport(sheet::Application& xl);

// g_statementRun raised while an export runs, cleared however it ends.
struct StatementRunFlag {
    app::AppState& as;
    explicit StatementRunFlag(app::AppState& a);
    ~StatementRunFlag();
};

} // namespace dbstatements
