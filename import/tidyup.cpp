#include "import/tidyup.h"

#include "import/chartwrite.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/categories.h"
#include "workbook/setup/namerefresh.h"
#include "workbook/setup/reportlines.h"

#include <optional>

namespace import {

namespace {

void say(const TidyRequest& rq, const QString& text) { rq.talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); }

void reloaded(TidyRequest& rq, const std::optional<accounting::CodeStructure>& structure) {
    if (structure) rq.codeStructure = *structure;
}

// The last row of 凭证表 holding anything, a formula included: where the band column ends.
int usedVoucherRows(sheet::Workbook& wb) {
    return layout::lastFilledRow(*wb.Sheets(layout::kVoucherSheet)).value_or(layout::kHeaderRow);
}

// A step of the data check as an importer runs it: no completion message, its findings to
// the run's messages.
bool repaired(TidyRequest& rq, check::StepId id) {
    check::StepRequest step;
    step.workbook = rq.workbook;
    step.accountingSystem = rq.accountingSystem;
    step.levelNumber = rq.codeStructure.levelNumber;
    step.importing = true;
    step.voucherUsedRows = rq.lastVoucherRow;
    sheet::Workbook* wb = rq.workbook;
    step.reattach = [wb] { return usedVoucherRows(*wb); };
    step.talk = rq.talk;
    const check::StepResult done = check::runStep(step, id);
    reloaded(rq, done.codeStructure);
    return done.failure.isEmpty() && done.stop.isEmpty();
}

bool refreshCategories(TidyRequest& rq) {
    std::optional<accounting::CodeStructure> structure;
    // a fault of the voucher phase is thrown and ends the run
    const setup::CategoryRefresh result = setup::refreshCategories(*rq.workbook, structure, rq.accountingSystem);
    reloaded(rq, structure);
    if (result.stop) {
        say(rq, *result.stop);
        return false;
    }
    return true;
}

bool resetReportLines(TidyRequest& rq) {
    return setup::resetReportLines(rq.workbook, rq.accountingSystem, {});
}

bool refreshNames(TidyRequest& rq) {
    if (rq.lastVoucherRow < layout::kFirstDataRow) return true;
    const setup::NameRefreshResult done = setup::refreshNames(
        {rq.workbook, rq.lastVoucherRow, double(layout::kFirstDataRow), double(rq.lastVoucherRow), rq.talk});
    if (done.stop.isEmpty()) return true;
    say(rq, done.stop);
    return false;
}

} // namespace

std::vector<TidyCommand> importTidyUp() {
    return {
        {QStringLiteral("VoucherRepair"), [](TidyRequest& rq) { return repaired(rq, check::StepId::VoucherRepair); }},
        {QStringLiteral("RefreshAccountCategories"), refreshCategories},
        {QStringLiteral("ResetReportLines"), resetReportLines},
        {QStringLiteral("RefreshAccountNames"), refreshNames},
        // the same repair as the chart phase's, run again over the accounts the refresh added
        {QStringLiteral("ChartRepair"),
         [](TidyRequest& rq) { return runChartRepair(*rq.workbook, rq.accountingSystem, rq.codeStructure, rq.talk).isEmpty(); }},
    };
}

} // namespace import
