#include "database/statements/sheetrun.h"

#include "accounting/period.h"
#include "accounting/statement.h"
#include "app/core/appstate.h"
#include "database/books/edge.h"
#include "database/statements/pagecommands.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/window/pages.h"
#include "database/window/printbook.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"

namespace dbstatements {

namespace {

// g_showAuxDetail back to 1 however a computation or export ends.
struct AuxDetailBack {
    app::AppState& as;
    ~AuxDetailBack() { as.flags.g_showAuxDetail = 1; }
};

void stopMessage(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

} // namespace

bool printWorkbookThere() {
    dbwindow::xiazaimuban01();
    if (dbwindow::printWorkbookPresent()) return true;
    stopMessage(QStringLiteral("excel模板下载失败，导出终止。"));
    return false;
}

std::optional<SheetForm> sheetFormOfTab(int tab) {
    if (tab == dbwindow::kBalanceSheetPage) return SheetForm::SmallEnterprise;
    if (tab == dbwindow::kNonProfitBalanceSheetPage) return SheetForm::NonProfit;
    return std::nullopt;
}

std::optional<accounting::LineMap> computeSheetLines(SheetForm form, app::AppState& as) {
    AuxDetailBack back{as};
    as.flags.g_showAuxDetail = 0;
    const dbbooks::DbBalanceResult r = dbbooks::runDbAccountBalances(as);
    if (r.stop != dbbooks::DbBalanceStop::None || !r.report.ok()) return std::nullopt;
    const SheetLines lines = computeLines(form, r.report, common::systemOfStoreCode(as.params.g_accountingSystem));
    if (lines.stopped) {
        ui::MsgBox(lines.message, ui::vbOKOnly, accounting::runTitle());
        return std::nullopt;
    }
    return lines.lines;
}

CellTable sheetCells(SheetForm form, const accounting::LineMap& lines) {
    CellTable t = layoutCells(form);
    writeAmounts(form, lines, t);
    return t;
}

SheetHeader exportHeader(const app::AppState& as) {
    store::AccountSetSettings s;
    {
        db::Connection conn(as.params.g_mdbPath, store::accountSetRequirements());
        store::LoadSettingsRows(conn, s);
    }
    SheetHeader h;
    h.unitName = s.unitName;
    h.year = as.period.g_reportYear;
    h.month = as.period.g_reportEndMonth;
    h.systemCode = s.accountingSystem;
    h.signers = {s.reportSigners[0], s.reportSigners[1], s.reportReviewer, s.reportSigners[2]};
    return h;
}

sheet::Workbook* exportSmallEnterprise(app::AppState& as, sheet::Application& xl) {
    StatementRunFlag running(as);
    AuxDetailBack back{as};
    if (!printWorkbookThere()) return nullptr;
    const std::optional<accounting::LineMap> lines = computeSheetLines(SheetForm::SmallEnterprise, as);
    if (!lines) return nullptr;
    const SheetHeader header = exportHeader(as);
    sheet::Workbook* wb = openExportWorkbook(xl, kSmallEnterpriseTemplate, kBalanceSheetName);
    if (!wb) return nullptr;
    fillSmallEnterpriseSheet(*wb->ActiveSheet(), *lines, header);
    finishExport(xl);
    return wb;
}

sheet::Workbook* exportNonProfit(app::AppState& as, sheet::Application& xl, const CellTable& grid, const QString& dateCaption) {
    StatementRunFlag running(as);
    AuxDetailBack back{as};
    if (!printWorkbookThere()) return nullptr;
    // the date the page shows; an unreadable one keeps the period
    const accounting::YearMonth shown = accounting::readPeriodLabel(accounting::PeriodLabel::Date, dateCaption, {});
    if (shown.year > 0 && shown.month >= 1 && shown.month <= 12) {
        as.period.g_reportYear = shown.year;
        as.period.g_reportEndMonth = shown.month;
    }
    const SheetHeader header = exportHeader(as);
    sheet::Workbook* wb = openExportWorkbook(xl, kNonProfitTemplate, kBalanceSheetName);
    if (!wb) return nullptr;
    fillNonProfitSheet(*wb->ActiveSheet(), grid, header);
    finishExport(xl);
    return wb;
}

StatementRunFlag::StatementRunFlag(app::AppState& a) : as(a) { as.flags.g_statementRun = -1; }
StatementRunFlag::~StatementRunFlag() { as.flags.g_statementRun = 0; }

sheet::Workbook* openExportWorkbook(sheet::Application& xl, const QString& templateName, const QString& outputName) {
    QString problem;
    sheet::Workbook* wb = newWorkbookFromTemplate(xl, dbwindow::printWorkbookFile(), templateName, outputName, &problem);
    if (!wb) stopMessage(problem);
    return wb;
}

void finishExport(sheet::Application& xl) {
    xl.DisplayAlerts = true;
    xl.ScreenUpdating = true;
    xl.Calculation = sheet::xlCalculationAutomatic;
}

} // namespace dbstatements
