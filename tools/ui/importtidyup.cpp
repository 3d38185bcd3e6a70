/*
 * Pairs command names with handlers that return true on success; each handler works on the program
 * state from app::state() and ignores the workbook it is passed.
 */
#include "tools/ui/importtidyup.h"

#include "app/core/appstate.h"
#include "workbook/check/ui/run.h"
#include "workbook/setup/ui/categories.h"
#include "workbook/setup/ui/commands.h"

namespace app {

namespace {

// Either text left by the step, failure or stop, makes the result false.
bool repaired(check::StepId id) {
    const check::StepResult done = check::runStep(app::state(), id);
    return done.failure.isEmpty() && done.stop.isEmpty();
}

} // namespace

std::vector<import::TidyCommand> importTidyUp() {
    // Only the account-name refresh uses the last row: with lastRow 2 there is nothing from row 3
    // on, so it succeeds without a call; with 10 it passes 3 and 10.
    return {
        {QStringLiteral("VoucherRepair"), [](sheet::Workbook&, int) { return repaired(check::StepId::VoucherRepair); }},
        {QStringLiteral("RefreshAccountCategories"), [](sheet::Workbook&, int) { return setup::RefreshAccountCategories(app::state()); }},
        {QStringLiteral("ResetReportLines"), [](sheet::Workbook&, int) { return setup::resetReportLines(app::state()); }},
        {QStringLiteral("RefreshAccountNames"),
         [](sheet::Workbook&, int lastRow) { return lastRow < 3 || setup::refreshAccountNames(app::state(), 3, lastRow); }},
        {QStringLiteral("ChartRepair"), [](sheet::Workbook&, int) { return repaired(check::StepId::ChartRepair); }},
    };
}

} // namespace app
