/*
 * Carries out the balance-sheet commands, which differ only in the format they pass to one shared
 * run. That run checks the workbook, computes the balances, writes the sheet and then deals with
 * totals that do not balance. The result starts as stopped and turns to completed only after the
 * sheet is written, so each early return reports a stop.
 */
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/ui/reportcommands.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"

namespace statements {

BalanceSheetHooks& balanceSheetHooks() {
    static BalanceSheetHooks h;
    return h;
}

namespace {

// The screen switches come back however the command ends, and the report tab's item detail
// is on again.
class Guard {
public:
    // Created first inside the command, so its destructor also runs on the early returns and when
    // an exception leaves the block.
    explicit Guard(app::RunFlags& flags) : flags_(flags) {}
    ~Guard() {
        sheet::Application& a = app::spreadsheetApplication();
        a.CutCopyMode = 0;
        a.ScreenUpdating = true;
        a.DisplayAlerts = true;
        flags_.g_showAuxDetail = 1;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
private:
    app::RunFlags& flags_;
};

// Shows the stop message, if there is one, and hands the result back so that the caller can test
// it in the same expression.
Result shown(const BalanceSheetResult& r) {
    if (r.result == Result::Stopped) ui::MsgBox(r.stop, ui::vbOKOnly, runTitle());
    return r.result;
}

bool g_lastUnbalanced = false;

Result run(app::AppState& as, Format format) {
    Result result = Result::Stopped;
    // Cleared first, so a run that stops does not repeat the answer of the run before.
    g_lastUnbalanced = false;
    WriteClock writing;
    ui::runCommand([&] {
        Guard guard(as.flags);
        if (balanceSheetHooks().minimisePanel) ui::tryStep(balanceSheetHooks().minimisePanel);
        app::AttachSpreadsheet();
        sheet::Workbook& wb = *as.link.g_workbook;
        if (as.params.g_dicLevelDigits.isEmpty()) app::LoadCodeStructure(wb);
        const int system = as.params.g_accountingSystem;
        if (shown(checkBalanceSheet(wb, format, system)) == Result::Stopped) return;

        // the balances without item rows, the code structure read afresh
        app::LoadCodeStructure(wb);
        const BalanceSheetReport balances = balanceSheetReport(wb, app::balanceRequest(as));
        // Notices are shown before the test for a report, so the user sees them even when there
        // are no balances to go on with.
        showNotices(balances.notices);
        if (!balances.report) return;
        const std::optional<balances::BalanceReport>& report = balances.report;

        BalanceSheetRequest request;
        request.application = &app::spreadsheetApplication();
        request.format = format;
        request.system = system;
        request.unitName = as.params.g_unitName;
        request.year = as.period.g_reportYear;
        request.month = as.period.g_reportEndMonth;
        writing.start();
        const BalanceSheetResult r = writeBalanceSheet(wb, request, *report);
        if (shown(r) == Result::Stopped) return;
        g_lastUnbalanced = r.unbalanced;
        // The second button, No, is the default. Either answer leaves the written sheet in place
        // and the run completed.
        if (r.unbalanced && ui::MsgBox(unbalancedQuestion(), ui::vbYesNo | ui::vbDefaultButton2, unbalancedTitle()) == ui::vbYes) {
            // Set only around the data checks, and back to 0 before anything else runs.
            as.flags.g_batchCheck = -1;
            if (balanceSheetHooks().runDataChecks) ui::tryStep(balanceSheetHooks().runDataChecks);
            as.flags.g_batchCheck = 0;
        }
        // Set before the last two steps, so an error in them does not make a written sheet count
        // as stopped.
        result = Result::Completed;
        app::spreadsheetApplication().Calculation = sheet::xlCalculationAutomatic;
        if (app::hooks().showWorkbookWindow) ui::tryStep([&] { app::hooks().showWorkbookWindow(&wb); });
    });
    return result;
}

} // namespace

Result runBalanceSheet(app::AppState& as) { return run(as, Format::New); }
bool lastBalanceSheetUnbalanced() { return g_lastUnbalanced; }
Result runBalanceSheetOldFormat(app::AppState& as) { return run(as, Format::Old); }
Result runBalanceSheetSmallEnterprise(app::AppState& as) { return run(as, Format::SmallEnterprise); }

} // namespace statements
