/*
 * Carries a report command from the program state to its visible result. The common path attaches
 * the account set, builds a request from the state, calls the statement function and lets conclude
 * show the notices and then the stop message or the workbook window. Attaching comes first because
 * it supplies the workbook and may load the level digits that the request copies. The income
 * variants share one runner, the two cash-flow statements another, and the small-enterprise
 * statement has its own because of its item mode. runCashFlowItems stands apart: it works on the
 * workbook it is given.
 */
#include "workbook/statements/ui/reportcommands.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/statements/balancesheet.h"
#include "workbook/statements/cashflow.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/indicators.h"

namespace statements {

// The braces fill the fields by position: year, first month, last month, quarter.
accounting::ReportPeriod reportPeriodOf(const app::ReportPeriod& p) {
    return {p.g_reportYear, p.g_reportStartMonth, p.g_reportEndMonth, p.g_reportQuarter};
}

// Returning Stopped lets a caller show the message and leave in one statement.
Result stopWith(const QString& text, int buttons) {
    ui::MsgBox(text, ui::vbOKOnly | buttons, runTitle());
    return Result::Stopped;
}

void showNotices(const std::vector<Notice>& notices) {
    for (const Notice& n : notices) ui::MsgBox(n.text, ui::vbOKOnly | n.buttons, n.title);
}

namespace {

// The panel minimised and the account set attached with its code structure, under the error
// trap; none when the attach failed (its message shown).
sheet::Workbook* attach(app::AppState& as) {
    // Assigned only after AttachSpreadsheet has returned, so an error raised there leaves it null
    // and the callers give Stopped.
    sheet::Workbook* wb = nullptr;
    ui::runCommand([&] {
        if (incomePanelHooks().minimisePanel) ui::tryStep(incomePanelHooks().minimisePanel);
        app::AttachSpreadsheet();
        wb = as.link.g_workbook;
        // Loaded only when no level digits are held yet; otherwise those already in the state are
        // used again.
        if (as.params.g_dicLevelDigits.isEmpty()) app::LoadCodeStructure(*wb);
    });
    return wb;
}

// Leaves the item code and name at their defaults; runSmallEnterprise fills them in when an item
// is chosen.
IncomeRequest incomeRequest(const app::AppState& as, sheet::Workbook& wb) {
    IncomeRequest rq;
    rq.application = &app::spreadsheetApplication();
    rq.workbook = &wb;
    rq.system = as.params.g_accountingSystem;
    rq.period = reportPeriodOf(as.period);
    rq.unitName = as.params.g_unitName;
    rq.levelDigits = as.params.g_dicLevelDigits;
    return rq;
}

// What the outcome says: its notices shown, then its stop, or the workbook window brought
// forward.
Result conclude(const StatementOutcome& out, sheet::Workbook& wb) {
    // Notices come first even when the run stopped, and a stop returns before the workbook window
    // is raised.
    showNotices(out.notices);
    if (out.stop) return stopWith(*out.stop, out.stopButtons);
    if (out.showWorkbook && app::hooks().showWorkbookWindow) ui::tryStep([&] { app::hooks().showWorkbookWindow(&wb); });
    return out.result;
}

Result runIncome(app::AppState& as, StatementOutcome (*command)(const IncomeRequest&)) {
    sheet::Workbook* wb = attach(as);
    if (!wb) return Result::Stopped;
    return conclude(command(incomeRequest(as, *wb)), *wb);
}

// Empties the item name however the run ends; the code stays for the item window's check.
class ItemNameReset {
public:
    explicit ItemNameReset(app::LedgerRequest& ledger) : ledger_(ledger) {}
    ~ItemNameReset() { ledger_.g_auxItemName.clear(); }
    // A copy would empty the name at the end of its own life, possibly while the run still needs
    // it.
    ItemNameReset(const ItemNameReset&) = delete;
    ItemNameReset& operator=(const ItemNameReset&) = delete;
private:
    app::LedgerRequest& ledger_;
};

// `panelItem`: the item label decides the mode before anything else; otherwise the statement
// is the whole account set's whatever the label holds.
Result runSmallEnterprise(app::AppState& as, bool panelItem) {
    // Declared before anything that can return, so the name is emptied after a failed attach as
    // well. On the normal path that happens only once conclude has finished.
    ItemNameReset itemReset(as.ledger);
    const QString caption = panelItem && incomePanelHooks().itemCaption ? incomePanelHooks().itemCaption() : kNoItemCaption;
    const bool itemMode = caption != kNoItemCaption;
    if (itemMode) {
        // Code and name are taken afresh from the label, replacing whatever an earlier run or the
        // item window left in the ledger state.
        const AuxItem item = auxItemOf(caption);
        as.ledger.g_auxItemCode = item.code;
        as.ledger.g_auxItemName = item.name;
    }
    sheet::Workbook* wb = attach(as);
    if (!wb) return Result::Stopped;
    IncomeRequest rq = incomeRequest(as, *wb);
    // Outside item mode the request gets no item, so a code still held from an earlier item run,
    // say 301, cannot narrow a whole-set statement.
    if (itemMode) {
        rq.itemCode = as.ledger.g_auxItemCode;
        rq.itemName = as.ledger.g_auxItemName;
    }
    return conclude(incomeStatementSmallEnterprise(rq), *wb);
}

Result runCashFlow(app::AppState& as, CashFlowOutcome (*command)(const CashFlowRequest&)) {
    sheet::Workbook* wb = attach(as);
    if (!wb) return Result::Stopped;
    CashFlowRequest rq;
    rq.application = &app::spreadsheetApplication();
    rq.workbook = wb;
    rq.period = reportPeriodOf(as.period);
    rq.unitName = as.params.g_unitName;
    rq.balance.year = as.period.g_reportYear;
    // Items and empty rows are switched on by any nonzero flag, but cross-year totals only by
    // exactly -1; a 1 there leaves them off.
    rq.balance.items = as.flags.g_showAuxDetail != 0;
    rq.balance.crossYear = as.flags.g_crossYearTotals == -1;
    rq.balance.keepEmpty = as.flags.g_keepEmptyRows != 0;
    const CashFlowOutcome out = command(rq);
    // Done before conclude, so a structure the command delivers is kept even when its outcome is a
    // stop.
    if (out.codeStructure) app::keepCodeStructure(*out.codeStructure);
    return conclude(out, *wb);
}

} // namespace

Result runIncomeStatement(app::AppState& as) { return runIncome(as, incomeStatement); }
Result runIncomeDetail(app::AppState& as) { return runIncome(as, incomeDetail); }
Result runIncomeStatementOldFormat(app::AppState& as) { return runIncome(as, incomeStatementOldFormat); }
Result runIncomeStatementSmallEnterprise(app::AppState& as) { return runSmallEnterprise(as, true); }
Result runWholeSetIncomeStatementSmallEnterprise(app::AppState& as) { return runSmallEnterprise(as, false); }
Result runIncomeStatement04(app::AppState& as) { return runIncome(as, incomeStatement04); }
Result runCashFlowStatement(app::AppState& as) { return runCashFlow(as, cashFlowStatement); }
Result runNonProfitCashFlowStatement(app::AppState& as) { return runCashFlow(as, nonProfitCashFlowStatement); }

Result runCashFlowItems(sheet::Workbook* wb) {
    // Starts as Stopped and changes only on the last step, so an early return or a trapped error
    // is reported as a stop.
    Result result = Result::Stopped;
    ui::runCommand([&] {
        if (!wb) {
            ui::MsgBox(QStringLiteral("提示：没有打开账套文件，无法设置现金流量。"), ui::vbOKOnly, runTitle());
            return;
        }
        const CashFlowRun run = markCashFlowColumn(*wb, CashFlowKind::SmallEnterprise);
        if (!run.ok) {
            ui::MsgBox(run.message, ui::vbOKOnly, runTitle());
            return;
        }
        result = Result::Completed;
    });
    return result;
}

} // namespace statements
