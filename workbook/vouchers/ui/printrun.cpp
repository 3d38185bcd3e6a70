/*
 * Runs the two print commands: a preview sheet to look at, or direct printing. Each attaches the
 * spreadsheet, reads the texts, activates the voucher sheet and attaches again before planned
 * turns the link's selection into a PrintPlan. Checks stop a command by throwing CommandStop
 * inside runCommand, so later steps can rely on the earlier ones having passed.
 */
#include "workbook/vouchers/ui/printrun.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "app/core/panelcommands.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/print.h"

namespace vouchers {

PrintHooks& printHooks() {
    static PrintHooks h;
    return h;
}

namespace {

// The hook is optional; without it printing goes on with the panel as it is.
void minimisePanel() {
    if (printHooks().minimisePanel) ::ui::tryStep(printHooks().minimisePanel);
}

SelectionRequest selectionOf(const app::SpreadsheetLink& link) {
    return {link.g_selFirstRow, link.g_selLastRow, link.g_lastVoucherRow, link.g_voucherUsedRows};
}

// The widened selection becomes the link's, also when the print stops at a missing template.
PrintPlan planned(sheet::Workbook& wb, app::SpreadsheetLink& link, bool oneClick) {
    PrintPlan plan = planPrint(wb, selectionOf(link), oneClick);
    link.g_selFirstRow = plan.span.first;
    link.g_selLastRow = plan.span.last;
    if (!plan.stop.isEmpty()) throw ::ui::CommandStop(plan.stop);
    return plan;
}

// Gives a usable sheet or throws, so callers need no null test.
sheet::Worksheet& voucherSheetOf(sheet::Workbook& wb) {
    sheet::Worksheet* ws = wb.findSheet(layout::kVoucherSheet);
    if (!ws) throw ::ui::CommandStop(QStringLiteral("提示：当前账套文件中找不到工作表【凭证表】，无法生成打印凭证。"));
    return *ws;
}

} // namespace

bool runPrintPreview(app::AppState& as) {
    return ::ui::runCommand([&] {
        app::AttachSpreadsheet();
        sheet::Workbook& wb = *as.link.g_workbook;
        checkPreviewStart(wb, as.link.g_selFirstRow);
        minimisePanel();
        const PrintTexts texts = printTexts(wb, true);
        app::panel::SwitchesOff off;
        voucherSheetOf(wb).Activate();
        app::AttachSpreadsheet();
        sheet::Application& xl = *wb.Parent();
        xl.DisplayAlerts = xl.ScreenUpdating = xl.EnableEvents = false;

        const PrintPlan plan = planned(wb, as.link, false);
        sheet::Worksheet& out = makePrintSheet(wb, plan.style);
        // Cancel returns normally from the lambda, so it does not count as a stopped command. The
        // print sheet has been made by then but not filled.
        if (plan.tooMany && ::ui::MsgBox(adviceMessage(), ::ui::vbOKCancel, runTitle()) == ::ui::vbCancel) return;
        fillPreview(wb, out, plan, texts, as.params.g_unitName, as.link.g_voucherUsedRows);
        ::ui::tryStep([] { app::bringSpreadsheetToFront(); });
    });
}

bool runPrintNow(app::AppState& as) {
    return ::ui::runCommand([&] {
        minimisePanel();
        // Attaches only when no workbook is attached yet; the texts are read from this workbook
        // before the second attach.
        sheet::Workbook* before = app::attachedWorkbook();
        if (!before) {
            app::AttachSpreadsheet();
            before = as.link.g_workbook;
        }
        const PrintTexts texts = printTexts(*before, false);
        voucherSheetOf(*before).Activate();
        app::AttachSpreadsheet();
        sheet::Workbook& wb = *as.link.g_workbook;
        // Called only for its check: the workbook is taken from the link again and must have the
        // voucher sheet too.
        voucherSheetOf(wb);
        app::panel::SwitchesOff off(true, true, false);

        const PrintPlan plan = planned(wb, as.link, true);
        // Too many rows end this command, whereas the preview lets the user go on.
        if (plan.tooMany) {
            ::ui::MsgBox(refusalMessage(), ::ui::vbOKOnly | ::ui::vbSystemModal, runTitle());
            // Carries no text because the refusal has just been shown.
            throw ::ui::CommandStop();
        }
        const QString failed = printNow(wb, plan, texts, as.params.g_unitName);
        if (!failed.isEmpty()) ::ui::MsgBox(failed, ::ui::vbOKOnly | ::ui::vbSystemModal);
    });
}

} // namespace vouchers
