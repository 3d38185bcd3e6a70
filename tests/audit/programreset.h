#pragma once
// The program as a fresh start leaves it, between the tests that run the audit window's
// handlers on a whole account set: no workbook open, the switches on, no state or hooks left.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "audit/hooks.h"
#include "audit/state.h"
#include "platform/sheet/model.h"
#include "workbook/balances/hooks.h"

namespace zt::test::audit {

inline void resetProgram() {
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app.DisplayAlerts = app.EnableEvents = app.ScreenUpdating = true;
    app::resetState();
    balances::hooks() = balances::Hooks();
    ::audit::hooks() = ::audit::Hooks();
    ::audit::state() = ::audit::AuditState();
    app::hooks().raiseWorkbookWindow = {};
}

// The account set at `path` opened and attached as the program attaches it, its code structure
// loaded and the report period set to January to March 2025, as the papers' tests run them.
inline sheet::Workbook* openFirstQuarter(const QString& path) {
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::AppState& st = app::state();
    st.period.g_reportYear = 2025;
    st.period.g_reportStartMonth = 1;
    st.period.g_reportEndMonth = 3;
    return wb;
}

} // namespace zt::test::audit
