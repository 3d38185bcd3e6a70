/*
 * Computes a balance sheet from an account-set file and writes the two exports. computeSheetLines
 * collects every outcome in a SheetRun without showing anything; showSheetRunMessages tells it
 * afterwards, and sheetCells turns the lines into page texts. An export opens its workbook, fills
 * the active sheet and ends with finishExport, in that order.
 */
#include "database/statements/sheetrun.h"

#include "accounting/period.h"
#include "accounting/statement.h"
#include "database/statements/pagecommands.h"
#include "database/statements/systemforms.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/window/pages.h"
#include "database/window/printbook.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "sheetlayout/fitnumbers.h"

namespace dbstatements {

namespace {

void stopMessage(const ui::Talk& talk, const QString& text) { talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); }

} // namespace

bool printWorkbookThere(const ui::Talk& talk) {
    dbwindow::xiazaimuban01(talk);
    // Presence is tested after the fetch, so a file that was already there and one just fetched
    // take the same path.
    if (dbwindow::printWorkbookPresent()) return true;
    stopMessage(talk, QStringLiteral("excel模板下载失败，导出终止。"));
    return false;
}

std::optional<SheetForm> sheetFormOfTab(int tab) {
    if (tab == dbwindow::kBalanceSheetPage) return SheetForm::SmallEnterprise;
    if (tab == dbwindow::kNonProfitBalanceSheetPage) return SheetForm::NonProfit;
    return std::nullopt;
}

// Each stage can end the run. A system refusal returns with `balances` still untouched, a stopped
// balance run returns with neither lines nor lineStop, and a failed line computation sets
// lineStop. `lines` therefore holds a value only when all stages passed.
SheetRun computeSheetLines(SheetForm form, const SheetRunRequest& rq) {
    SheetRun out;
    try {
        if (const std::optional<QString> refusal = systemRefusal(
                form == SheetForm::SmallEnterprise ? StatementPrint::SmallEnterpriseBalanceSheet : StatementPrint::NonProfitBalanceSheet,
                rq.mdbPath)) {
            out.lineStop = *refusal;
            return out;
        }
    } catch (const db::Error&) {
        // a file the settings cannot be read of: the balance run says what is wrong with it
    }
    dbbooks::DbRunRequest run;
    run.mdbPath = rq.mdbPath;
    run.year = rq.year;
    run.month = rq.month;
    run.items = false;
    run.crossYear = rq.crossYear;
    run.keepEmpty = rq.keepEmpty;
    run.checks = rq.checks;
    out.balances = dbbooks::runDbBalances(run);
    const dbbooks::DbBalanceResult& r = out.balances.result;
    // The settings are tested here because the next step dereferences them for the accounting
    // system.
    if (r.stop != dbbooks::DbBalanceStop::None || !r.report.ok() || !out.balances.settings) return out;
    const SheetLines lines = computeLines(form, r.report, common::systemOfStoreCode(out.balances.settings->accountingSystem));
    if (lines.stopped)
        out.lineStop = lines.message;
    else
        out.lines = lines.lines;
    // The first operand guards the dereference: without lines there is nothing to weigh, and
    // `unbalanced` stays false.
    out.unbalanced = out.lines && !sheetBalances(form, *out.lines);
    return out;
}

void showSheetRunMessages(const SheetRun& run, const ui::Talk& talk) {
    dbbooks::showDbRunMessages(run.balances.result.report, talk);
    // At most one of the last two messages appears, because `unbalanced` needs lines and a line
    // stop leaves none.
    if (!run.lineStop.isEmpty()) talk.tell(run.lineStop, ui::vbOKOnly, accounting::runTitle());
    if (run.unbalanced) talk.tell(unbalancedSheetWarning(), ui::vbOKOnly, accounting::runTitle());
}

CellTable sheetCells(SheetForm form, const accounting::LineMap& lines) {
    // The layout must exist first; writeAmounts only puts amounts into the table it is handed.
    CellTable t = layoutCells(form);
    writeAmounts(form, lines, t);
    return t;
}

SheetHeader exportHeader(const QString& mdbPath, accounting::YearMonth period) {
    store::AccountSetSettings s;
    {
        // The inner block ends the connection's life as soon as the settings are loaded, before
        // the header is put together.
        db::Connection conn(mdbPath, store::accountSetRequirements());
        store::LoadSettingsRows(conn, s);
    }
    SheetHeader h;
    h.unitName = s.unitName;
    h.year = period.year;
    h.month = period.month;
    h.systemCode = s.accountingSystem;
    // The reviewer is stored apart and goes in third, before the last report signer; signersOf
    // reads the array by these positions.
    h.signers = {s.reportSigners[0], s.reportSigners[1], s.reportReviewer, s.reportSigners[2]};
    return h;
}

sheet::Workbook* writeSmallEnterpriseExport(sheet::Application& xl, const accounting::LineMap& lines, const SheetHeader& header,
                                            const ui::Talk& talk) {
    sheet::Workbook* wb = openExportWorkbook(xl, kSmallEnterpriseTemplate, kBalanceSheetName, talk);
    if (!wb) return nullptr;
    // ActiveSheet is the template copy, which newWorkbookFromTemplate made active before
    // returning.
    fillSmallEnterpriseSheet(*wb->ActiveSheet(), lines, header);
    finishExport(xl, *wb->ActiveSheet());
    return wb;
}

accounting::YearMonth nonProfitExportPeriod(const QString& dateCaption, accounting::YearMonth current) {
    // the date the page shows; an unreadable one keeps the period
    const accounting::YearMonth shown = accounting::readPeriodLabel(accounting::PeriodLabel::Date, dateCaption, {});
    // Both parts must be plausible: a month of 0 or 13 discards the year read with it and gives
    // `current`.
    if (shown.year > 0 && shown.month >= 1 && shown.month <= 12) return shown;
    return current;
}

sheet::Workbook* writeNonProfitExport(sheet::Application& xl, const CellTable& grid, const SheetHeader& header,
                                      const ui::Talk& talk) {
    sheet::Workbook* wb = openExportWorkbook(xl, kNonProfitTemplate, kBalanceSheetName, talk);
    if (!wb) return nullptr;
    fillNonProfitSheet(*wb->ActiveSheet(), grid, header);
    finishExport(xl, *wb->ActiveSheet());
    return wb;
}

sheet::Workbook* openExportWorkbook(sheet::Application& xl, const QString& templateName, const QString& outputName,
                                    const ui::Talk& talk) {
    QString problem;
    sheet::Workbook* wb = newWorkbookFromTemplate(xl, dbwindow::printWorkbookFile(), templateName, outputName, &problem);
    // The reason is told here once, so callers just pass the nullptr on.
    if (!wb) stopMessage(talk, problem);
    return wb;
}

void finishExport(sheet::Application& xl, sheet::Worksheet& written) {
    xl.DisplayAlerts = true;
    xl.ScreenUpdating = true;
    xl.Calculation = sheet::xlCalculationAutomatic;
    // The order matters: the totals are formulas, so they are calculated first, and only then are
    // the resulting numbers fitted to their columns.
    written.Calculate();
    layout::fitNumbers(written);
}

} // namespace dbstatements
