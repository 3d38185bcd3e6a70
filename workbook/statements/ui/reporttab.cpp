/*
 * Adapts the report commands, which read their period from the program state, to callers that pass
 * a period with each call. Every procedure swaps its period into the state, runs the command and
 * puts the panel's period back. The procedures hold a reference to the state, which must therefore
 * outlive them.
 */
#include "workbook/statements/ui/reporttab.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/statements/ui/reportcommands.h"

namespace statements {

namespace {

// The report tab's buttons read the period of the program state: it is theirs for one run,
// and the panel's again afterwards.
class PeriodForRun {
public:
    // kept_ is copied before the body overwrites the state. If the panel shows 2024, months 1 to
    // 6, and the run asks for March 2023, the state reads 2024, 1 to 6 again afterwards.
    PeriodForRun(app::ReportPeriod& state, const accounting::ReportPeriod& p) : state_(state), kept_(state) {
        state.g_reportYear = p.year;
        state.g_reportStartMonth = p.startMonth;
        state.g_reportEndMonth = p.endMonth;
        state.g_reportQuarter = std::int16_t(p.quarter);
    }
    // Restoring in the destructor covers a command that leaves by an exception too.
    ~PeriodForRun() { state_ = kept_; }
    PeriodForRun(const PeriodForRun&) = delete;
    PeriodForRun& operator=(const PeriodForRun&) = delete;

private:
    app::ReportPeriod& state_;
    const app::ReportPeriod kept_;
};

StatementProcedure inPeriod(app::AppState& as, Result (*command)(app::AppState&)) {
    return [&as, command](const accounting::ReportPeriod& p) {
        PeriodForRun period(as.period, p);
        return command(as);
    };
}

} // namespace

StatementProcedures reportTabProcedures(app::AppState& as) {
    // Filled by position: balance sheet, income statement, cash flow.
    return {inPeriod(as, runBalanceSheetSmallEnterprise), inPeriod(as, runWholeSetIncomeStatementSmallEnterprise),
            inPeriod(as, runCashFlowStatement)};
}

ReportContext reportContext(app::AppState& as) {
    ReportContext c;
    c.application = &app::spreadsheetApplication();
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
