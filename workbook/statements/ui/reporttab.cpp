#include "workbook/statements/ui/reporttab.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/statements/ui/reportcommands.h"

namespace statements {

StatementProcedures reportTabProcedures(app::AppState& as) {
    return {[&as] { return runBalanceSheetSmallEnterprise(as); }, [&as] { return runWholeSetIncomeStatementSmallEnterprise(as); },
            [&as] { return runCashFlowStatement(as); }};
}

ReportContext reportContext(app::AppState& as) {
    ReportContext c;
    c.period = &as.period;
    c.system = as.params.g_accountingSystem;
    c.unitName = as.params.g_unitName;
    c.firstVoucherYear = as.link.g_firstVoucherYear;
    c.lastVoucherYear = as.link.g_lastVoucherYear;
    c.lastVoucherMonth = as.link.g_lastVoucherMonth;
    return c;
}

void showNewWorkbook(sheet::Workbook* book) {
    if (book && app::hooks().showWorkbookWindow) ui::tryStep([&] { app::hooks().showWorkbookWindow(book); });
}

} // namespace statements
