// The engine's messages shown as every balance command shows them. (The request read of the
// program state is the handlers', app/core/balancerequest.h.)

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
