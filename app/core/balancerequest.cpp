/*
 * Links the balance engines to AppState and to the screen. A command attaches through
 * attachWithCodeStructure, which also makes sure the level tables are there, then copies the
 * report settings into a request with balanceRequest or reportBalanceOptions. After the run,
 * showBalanceMessages turns what the engine left into message boxes, a selected sheet row or an
 * exception.
 */
#include "app/core/balancerequest.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"

namespace app {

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

sheet::Workbook& attachWithCodeStructure(AppState& as, bool reload) {
    // Comes before g_workbook is read, because attaching may switch to another workbook.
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
    // Only -1 turns this switch on; a value of 1 leaves it off, while the other two accept any
    // nonzero value.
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

bool showBalanceMessages(sheet::Workbook& wb, const balances::RunMessages& run, const ui::Talk& talk) {
    // Notices are shown even when the run failed.
    for (const QString& notice : run.notices) talk.tell(notice, ui::vbOKOnly | ui::vbSystemModal);
    if (!run.failure) return true;
    const balances::BalanceFailure& f = *run.failure;
    const int modal = f.systemModal ? ui::vbSystemModal : 0;
    // Leaves before the titled message and the row selection below, so on this path f.title and
    // f.itemRow have no effect.
    if (f.endsCommand) throw ui::CommandStop(f.message, modal);
    talk.tell(f.message, ui::vbOKOnly | modal, f.title);
    if (f.itemRow) pointAtItemRow(wb, f.itemRow);
    return false;
}

} // namespace app
