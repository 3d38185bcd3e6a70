#pragma once
// The edge of the database balance sheets on the program state: the request of the open
// account set (g_mdbPath) and the report period, the file's settings kept, the messages shown,
// and the flags a run leaves as a completed run leaves them (g_showAuxDetail 1 afterwards,
// g_statementRun raised while an export runs). The pages, the tool and the benchmarks call these.

#include "database/statements/sheetrun.h"

#include <optional>

namespace app {
struct AppState;
}

namespace dbstatementsui {

// The request of the program state: g_mdbPath, g_reportYear, g_reportEndMonth, the balance
// options (g_crossYearTotals −1, g_keepEmptyRows non-zero) and the checks while
// g_statementRun is 0.
dbstatements::SheetRunRequest sheetRunRequest(const app::AppState& as);

// The computation behind a page's 刷新 and the tool: none when the run stopped (its messages
// shown; the file's settings kept when they were read).
std::optional<accounting::LineMap> computeSheetLines(dbstatements::SheetForm form, app::AppState& as);

// Command39: 资产负债表 in a new workbook from 资产负债表模板03, computed afresh without the
// balance checks. nullptr when it stopped (its message shown; no workbook is left open).
sheet::Workbook* exportSmallEnterprise(app::AppState& as, sheet::Application& xl);
// Command88: 资产负债表 from 资产负债表模板10 with the texts of the page's grid. The report
// period becomes the date the page's label shows, when it reads as one.
sheet::Workbook* exportNonProfit(app::AppState& as, sheet::Application& xl, const dbstatements::CellTable& grid,
                                 const QString& dateCaption);

// g_statementRun raised while an export runs, cleared however it ends.
struct StatementRunFlag {
    app::AppState& as;
    explicit StatementRunFlag(app::AppState& a);
    ~StatementRunFlag();
};

} // namespace dbstatementsui
