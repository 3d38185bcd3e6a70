/*
 * Runs the balance-table commands from the button click to the finished sheet. A command attaches
 * the workbook, takes a request from the program state, lets an engine compute a report, shows its
 * messages and then passes the report to a writer. In the account, monthly and quantity commands
 * the test for a data error stands between engine and writer, which is what keeps the old table
 * after a stop. The spreadsheet's screen switches are off during the writing and back on before
 * the final cell is selected. The monthly and quantity commands first look for their template
 * sheet and offer an upgrade when it is absent.
 */
#include "workbook/balances/ui/tablecommands.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"

#include <QElapsedTimer>

namespace balances {

namespace {

// Filled by runAccountBalanceTable alone; the other commands leave it as it was.
CommandTimes g_times;

void minimisePanel() {
    if (hooks().minimisePanel) ui::tryStep(hooks().minimisePanel);
}

void bringWorkbookToFront(sheet::Workbook* wb) {
    if (app::hooks().showWorkbookWindow && wb) ui::tryStep([&] { app::hooks().showWorkbookWindow(wb); });
}

// The attached workbook, attached first when none is.
sheet::Workbook* attachedWorkbook(app::AppState& as) {
    // The link may still be null after the attempt, so callers have to test the result.
    if (!as.link.g_workbook) app::AttachSpreadsheet();
    return as.link.g_workbook;
}

// The upgrade question of a workbook whose template is missing; true when the user agreed.
bool askUpgrade(const QString& first, const QString& last) {
    const QString br = vb::vbCrLf();
    const QString text = first + br + br + QStringLiteral("      如需升级excel数据文件，请点击下方是 ，在新窗口中选择升级方案一。") + br + br +
                         QStringLiteral("      升级过程将下载新的excel数据文件，并将当前文件数据自动迁移到新文件中。") + br + br + br + br +
                         last;
    // The second button, No, is the default, so pressing Enter does not start an upgrade.
    return ui::MsgBox(text, ui::vbYesNo | ui::vbDefaultButton2, QStringLiteral("      Excel数据文件需要升级提示：")) == ui::vbYes;
}

// Tells whether either hook is set, so that a caller does not put the panel away for a window that
// cannot come.
bool upgradeWindowAvailable() { return bool(hooks().showUpgradeWindow) || bool(app::hooks().showUpgradeWindow); }

// The hook of this module goes before the one of the application.
void showUpgradeWindow() {
    if (hooks().showUpgradeWindow)
        hooks().showUpgradeWindow();
    else
        app::runHook(ui::facadeTalk(), app::hooks().showUpgradeWindow, QStringLiteral("数据文件升级"));
}

layout::TableHeading headingOf(const app::AppState& as) {
    return {as.params.g_unitName, as.period.g_reportYear, as.period.g_reportEndMonth};
}

} // namespace

const CommandTimes& lastCommandTimes() { return g_times; }

bool runAccountBalanceTable(app::AppState& as) {
    return ui::runCommand([&as] {
        QElapsedTimer timer;
        timer.start();
        // Cleared at the start, so a run that stops early does not leave the times of the run
        // before.
        g_times = CommandTimes();
        minimisePanel();
        ScreenSwitches sw(app::spreadsheetApplication());
        sw.off();
        // Everything is read and checked before the old table goes: a data error leaves it
        // as it was.
        sheet::Workbook& wb = app::attachWithCodeStructure(as, true);
        // The request is taken before the flags are cleared below, so rq.crossYear still holds the
        // user's choice when the table is written.
        const BalanceRequest rq = app::balanceRequest(as);
        const BalanceReport report = computeAccountBalances(wb, rq);
        // The result is kept and not acted on at once, because a stop here would skip the clearing
        // of the flags.
        const bool ok = app::showBalanceMessages(wb, report, ui::facadeTalk());
        // the one-run options are used up however the writing ends
        as.flags.g_crossYearTotals = 0;
        as.flags.g_keepEmptyRows = 0;
        if (!ok) throw ui::CommandStop();   // shown already; the command did not complete
        // restart() returns the elapsed time and begins anew, so engine also takes in the
        // attaching and the messages. The writer's callback does the same for copy, and write
        // counts from there: 300 ms up to here, 100 more up to the callback and 250 after it give
        // 300, 100 and 250.
        g_times.engine = timer.restart();
        sheet::Worksheet& ws =
            writeAccountBalanceTable(wb, report, headingOf(as), rq.crossYear, [&] { g_times.copy = timer.restart(); });
        sw.backOn();
        ui::tryStep([&] { ws.Cells(4, 1).Select(); });
        // Read before the question below, so the time the user takes to answer is not counted.
        g_times.write = timer.elapsed();
        // The table is already written at this point, so either answer keeps it. The question
        // appears just for unbalanced totals, as && skips the MsgBox otherwise.
        if (report.total.unbalanced() && ui::MsgBox(unbalancedQuestion(), ui::vbYesNo, QStringLiteral("错误提示")) == ui::vbYes) {
            // The data checks (format repairs, checks of 科目设置表 and 凭证表, balance check)
            // run one after another without their closing messages.
            as.flags.g_batchCheck = -1;
            if (hooks().runDataChecks) ui::tryStep(hooks().runDataChecks);
            as.flags.g_batchCheck = 0;
        }
        bringWorkbookToFront(as.link.g_workbook);
    });
}

bool runMonthlyBalanceTable(app::AppState& as) {
    return ui::runCommand([&as] {
        // Attached before the panel is touched, because the search for the template needs a
        // workbook. From the template test on, before is not null.
        sheet::Workbook* before = attachedWorkbook(as);
        bool hasTemplate = false;
        if (before)
            for (int i = 1; i <= before->SheetCount(); ++i)
                if (before->Sheets(i)->Name() == kMonthlyTemplate) hasTemplate = true;
        if (!hasTemplate) {
            if (askUpgrade(QStringLiteral("      当前excel数据文件版本过低，需要升级后才能使用此功能。"),
                           QStringLiteral("      是否转到升级面进行excel数据文件升级？"))) {
                // The panel goes only for a window that takes its place.
                if (upgradeWindowAvailable() && hooks().hidePanel) ui::tryStep(hooks().hidePanel);
                showUpgradeWindow();
            }
            // Reached after a yes as well as a no: the command ends without a table in both cases.
            throw ui::CommandStop();
        }
        minimisePanel();
        ScreenSwitches sw(app::spreadsheetApplication());
        sw.off();
        sheet::Workbook& wb = app::attachWithCodeStructure(as);
        const MonthlyReport report = computeMonthlyBalances(wb, app::balanceRequest(as));
        // stopped on a data error: the old table stays as it was
        if (!app::showBalanceMessages(wb, report, ui::facadeTalk())) throw ui::CommandStop();
        sheet::Worksheet& ws = writeMonthlyTable(*before, report, headingOf(as));
        sw.backOn();
        ui::tryStep([&] { ws.Cells(4, 1).Select(); });
        // Cleared after the writing, so a stop or failure further up leaves both options set for
        // the next run; runAccountBalanceTable clears them before it tests for a stop.
        as.flags.g_crossYearTotals = 0;
        as.flags.g_keepEmptyRows = 0;
        bringWorkbookToFront(as.link.g_workbook);
    });
}

bool runQuantityBalanceTable(app::AppState& as) {
    return ui::runCommand([&as] {
        sheet::Workbook* before = attachedWorkbook(as);
        // The null test has to come first, since findSheet is called through the pointer.
        if (!before || !before->findSheet(kQuantityTemplate)) {
            if (askUpgrade(QStringLiteral("      当前excel数据文件版本过低，需要升级后才能使用此功能(注意是升级当前excel模板文件，不是升级office或wps程序，原有的账套数据也不会丢失，如有担心也可以提前备份后操作）。"),
                           QStringLiteral("      是否转到升级面进行excel数据文件升级？（升级点击是，不升级点击否结束。）"))) {
                // The panel is minimised here, whereas the monthly command hides it through
                // hidePanel.
                if (upgradeWindowAvailable()) minimisePanel();
                showUpgradeWindow();
            }
            throw ui::CommandStop();
        }
        minimisePanel();
        ScreenSwitches sw(app::spreadsheetApplication());
        sw.off();
        sheet::Workbook& wb = app::attachWithCodeStructure(as);
        const BalanceRequest rq = app::balanceRequest(as);
        const QuantityReport report = computeQuantityBalances(wb, rq);
        if (!app::showBalanceMessages(wb, report, ui::facadeTalk())) throw ui::CommandStop();
        sheet::Worksheet& ws = writeQuantityTable(*before, report, headingOf(as), rq.crossYear);
        sw.backOn();
        ui::tryStep([&] { ws.Cells(4, 1).Select(); });
        // g_keepEmptyRows is not touched by this command.
        as.flags.g_crossYearTotals = 0;
        bringWorkbookToFront(as.link.g_workbook);
    });
}

bool runAccountSummaryTable(app::AppState& as) {
    return ui::runCommand([&as] {
        minimisePanel();
        sheet::Workbook& wb = app::attachWithCodeStructure(as);
        const BalanceRequest rq = app::balanceRequest(as);
        const SummaryReport report = computeAccountSummary(wb, rq);
        app::showBalanceMessages(wb, report, ui::facadeTalk());
        // The switches are made after the messages, so these appear with the screen still
        // updating. The writer gets sw as well and can work the switches itself.
        ScreenSwitches sw(app::spreadsheetApplication());
        sw.off();
        // The heading takes year and month from the request, so it names the very month that was
        // summed.
        sheet::Worksheet& ws = writeSummaryTable(wb, report, {as.params.g_unitName, rq.year, rq.month}, sw);
        sw.backOn();
        sw.app().EnableEvents = true;
        // Excel selects cells on the active sheet alone, so Activate has to come first.
        ui::tryStep([&] { ws.Activate(); ws.RangeA1(QStringLiteral("G1")).Select(); });
        bringWorkbookToFront(&wb);
    });
}

} // namespace balances
