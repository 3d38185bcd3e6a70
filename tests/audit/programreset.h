#pragma once
// The program as a fresh start leaves it, between the tests that run the audit window's
// handlers on a whole account set: no workbook open, the switches on, no state or hooks left.

#include "app/core/appstate.h"
#include "app/core/attach.h"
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

} // namespace zt::test::audit
