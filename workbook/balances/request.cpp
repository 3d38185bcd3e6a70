// The edge of the balance commands: the attachment, the request read of the program state,
// and the engine's messages shown.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/balances/engine.h"
#include "workbook/layout/layout.h"

namespace balances {

namespace {

// The user is shown the row of 项目核算表 a failure names: the sheet shown and activated,
// its cell A selected.
void pointAtItemRow(sheet::Workbook& wb, int row) {
    ui::tryStep([&] {
        sheet::Worksheet* ws = wb.findSheet(layout::kItemSheet);
        if (!ws) return;
        if (ws->Visible() != sheet::xlSheetVisible) ws->setVisible(sheet::xlSheetVisible);
        ws->Activate();
        ws->Cells(row, 1).Select();
    });
}

} // namespace

sheet::Workbook& attachWithCodeStructure(app::AppState& as, bool reload) {
    app::AttachSpreadsheet();
    sheet::Workbook& wb = *as.link.g_workbook;
    if (reload || as.params.g_dicLevelDigits.isEmpty()) app::LoadCodeStructure(wb);
    return wb;
}

BalanceRequest balanceRequest(const app::AppState& as) {
    BalanceRequest rq;
    rq.year = as.period.g_reportYear;
    rq.month = as.period.g_reportEndMonth;
    rq.items = as.flags.g_showAuxDetail != 0;
    rq.crossYear = as.flags.g_crossYearTotals == -1;
    rq.keepEmpty = as.flags.g_keepEmptyRows != 0;
    rq.levelDigits = as.params.g_dicLevelDigits;
    rq.levelNumber = as.params.g_dicLevelNumber;
    return rq;
}

bool showRunMessages(sheet::Workbook& wb, const RunMessages& run) {
    for (const QString& notice : run.notices) ui::MsgBox(notice, ui::vbOKOnly | ui::vbSystemModal);
    if (!run.failure) return true;
    const BalanceFailure& f = *run.failure;
    const int modal = f.systemModal ? ui::vbSystemModal : 0;
    if (f.endsCommand) throw ui::CommandStop(f.message, modal);
    ui::MsgBox(f.message, ui::vbOKOnly | modal, f.title);
    if (f.itemRow) pointAtItemRow(wb, f.itemRow);
    return false;
}

} // namespace balances
