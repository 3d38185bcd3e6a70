/*
 * Shows the cash-flow statement on two tabs of the working window, one class for the
 * small-enterprise and the non-profit form. build() loads the settings, writes the report period
 * into the caption and lays out the grid; a refresh reads the period back from that caption, runs
 * the computation and replaces the two amount columns. The caption is thus the link between the
 * stored period and the next run. Export and print work from the grid's texts and the caption,
 * without computing again.
 */
#include "database/statements/ui/cashflowpage.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/statements/cashflowexport.h"
#include "database/statements/pagecommands.h"
#include "database/statements/ui/sheetruns.h"
#include "database/statements/ui/printcommand.h"
#include "database/statements/ui/resultcommands.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/periods.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"

#include <QPushButton>

namespace dbstatementsui {

using dbstatements::CashFlowForm;

namespace {

// Column 0 has no heading; 1 is the item, 2 the line number, 3 the month's amount and 4 the year's
// running total. The format string and the widths in build() must keep to this count.
constexpr int kColumns = 5;

// Non-owning, indexed by slot(); an entry is null while no page of that form exists.
CashFlowPage* pages[2] = {nullptr, nullptr};

int slot(CashFlowForm f) { return f == CashFlowForm::SmallEnterprise ? 0 : 1; }

// The highlighted rows: the nets, and on the non-profit form the subtotals too.
std::vector<int> bandRows(CashFlowForm f) {
    // These are grid rows with the heading row counted as 0, so they have to be moved along when
    // lines are added to or taken from cashFlowLayoutCells().
    if (f == CashFlowForm::SmallEnterprise) return {8, 15, 22};
    return {8, 13, 14, 20, 24, 25, 29, 33, 34};
}

} // namespace

CashFlowPage::CashFlowPage(QWidget* tabPage, CashFlowForm f)
    : StatementPage(tabPage, f == CashFlowForm::SmallEnterprise ? QStringLiteral("CashFlowPage") : QStringLiteral("NonProfitCashFlowPage"),
                    f == CashFlowForm::SmallEnterprise ? QStringLiteral("MSFlexGrid9") : QStringLiteral("MSFlexGrid17"),
                    int(dbstatements::cashFlowLayoutCells(f).size()), kColumns),
      form_(f) {
    const bool se = f == CashFlowForm::SmallEnterprise;
    unitLabel = label(QStringLiteral("编制单位："), se ? QStringLiteral("Label18") : QStringLiteral("Label41"), 1260, kHeadingTop, 5535);
    periodCaption = eventLabel(QStringLiteral("xxxx 年 xx 月份"), se ? QStringLiteral("Label17") : QStringLiteral("Label37"), 6900, 2295);
    makeHeadings(se ? QStringLiteral("现金流量表") : QStringLiteral("    现金流量表"), se ? QStringLiteral("Label21") : QStringLiteral("Label38"),
                 se ? QStringLiteral("会小企03表") : QStringLiteral("会民非03表"), se ? QStringLiteral("Label20") : QStringLiteral("Label39"),
                 QStringLiteral("单位：元"), se ? QStringLiteral("Label19") : QStringLiteral("Label40"));
    refreshButton = button("刷新", se ? QStringLiteral("Command45") : QStringLiteral("Command94"), 1560, [this] { refresh(); });
    // The forms put different buttons at the same place, 2360: export on the small-enterprise
    // page, row height on the non-profit one. Each page therefore creates just one of the two, and
    // code using these pointers must know the form.
    if (se) {
        exportButton = button("导出", QStringLiteral("Command47"), 2360, [this] { exportSheet(); });
        exportButton->setToolTip(QStringLiteral("导出当前报表到Excel文件"));
    } else {
        taller = button("行高+", QStringLiteral("Command95"), 2360, [this] { rowHeightUp(); });
    }
    printButton = button(se ? "dayin" : "打印", se ? QStringLiteral("Command102") : QStringLiteral("Command93"), se ? 4800 : 3960,
                         [this] { printSheet(); });
    periodCaption->onClick = [this] { ui::runCommand([this] { periodClick(); }); };
    pages[slot(f)] = this;
}

CashFlowPage::~CashFlowPage() {
    // Dropped before the page goes, since the handler holds a pointer to it.
    periodCaption->onClick = nullptr;
    // Cleared only if the slot still points here; a later page of the same form may have replaced
    // it.
    if (pages[slot(form_)] == this) pages[slot(form_)] = nullptr;
}

int CashFlowPage::tabNumber() const {
    return form_ == CashFlowForm::SmallEnterprise ? dbwindow::kCashFlowPage : dbwindow::kNonProfitCashFlowPage;
}

QLabel* CashFlowPage::periodLabel() { return periodCaption; }

void CashFlowPage::build() {
    const bool se = form_ == CashFlowForm::SmallEnterprise;
    auto& as = app::state();
    // written by the page switch before the layout, with the settings it has just loaded
    unitLabel->setText(QStringLiteral("编制单位： ") + as.params.g_unitName);
    placeHeadings(se ? 5700 : 4700, 11000, 10800);
    // Must precede the caption, which is made from the report year and end month in the state. A
    // refresh parses that same caption, so an outdated text here would carry over into the next
    // run.
    dbstoreui::loadSettings();
    periodCaption->setText(dbwindow::periodText(dbwindow::PeriodText::C, as.period.g_reportYear, as.period.g_reportEndMonth));

    fitGridToTab();
    const dbstatements::CellTable cells = dbstatements::cashFlowLayoutCells(form_);
    grid->setRedraw(false);
    // The table's row 0 stands for the headings, so its size is already the full row count of the
    // grid.
    grid->setRows(int(cells.size()));
    // Fields are separated by |, and the sign before each sets the alignment: ^ centred, < left, >
    // right. The amounts are therefore right-aligned.
    grid->setFormatString(QStringLiteral("^|<项  目|^行次|>本月金额|>本年累计金额"));
    centreHeadings(1, kColumns);
    const int widths[kColumns] = {500, 5400, 600, 2400, 2400};
    for (int c = 0; c < kColumns; ++c) grid->setColWidth(c, widths[c]);
    // Fills the fixed columns from row 1 down; columns 3 and 4 wait for writeReport().
    for (int r = 1; r < int(cells.size()); ++r)
        for (int c : {0, 1, 2}) grid->setTextMatrix(r, c, cells[std::size_t(r)][c]);
    grid->setFillStyle(ui::flexFillRepeat);
    // The bands run from column 1 to 4 and leave column 0 plain. They rely on the repeat fill set
    // just before, which spreads a setting over the selection.
    for (int r : bandRows(form_)) paintBand(r, 1, r, kColumns - 1);
    grid->setFillStyle(ui::flexFillSingle);
    selectCell(1, 3);
    grid->setRedraw(true);
    if (!se) grid->setFocus();
    laidOut_ = true;
}

void CashFlowPage::writeReport() {
    // No result means the run stopped, and the amounts already shown stay as they are.
    const std::optional<dbstatements::CellTable> cells = runCashFlow(form_, app::state());
    if (!cells) return;
    grid->setRedraw(false);
    // Starts at row 0, unlike the loop in build(), so the two amount headings are rewritten from
    // the computed table too. That table must carry heading texts in its first row, or they would
    // be lost from the grid.
    for (int r = 0; r < grid->Rows() && r < int(cells->size()); ++r)
        for (int c : {3, 4}) grid->setTextMatrix(r, c, (*cells)[std::size_t(r)].value(c));
    grid->setRedraw(true);
    if (form_ == CashFlowForm::NonProfit) grid->setFocus();
}

void CashFlowPage::refresh() {
    // Has to come before writeReport(): runCashFlow() is given no period of its own, just the form
    // and the application state.
    setRefreshPeriod(periodCaption->text());
    writeReport();
}

void CashFlowPage::periodClick() { askReportPeriod(); }

void CashFlowPage::exportSheet() {
    // The refusal is settled first, before the run flag is raised or the spreadsheet application
    // is fetched.
    if (refusedForOpenSet(form_ == CashFlowForm::SmallEnterprise ? dbstatements::StatementPrint::SmallEnterpriseCashFlow
                                                                 : dbstatements::StatementPrint::NonProfitCashFlow))
        return;
    // Declared outside the inner block so that the run flag is lowered before the workbook is
    // shown. The block also lowers it if the export throws.
    sheet::Workbook* wb = nullptr;
    {
        // raised while the export runs, as the page's other exports do
        const dbstatementsui::StatementRunFlag running(app::state());
        // The unit label's text goes in whole, with its 编制单位： prefix, not the bare unit name.
        wb = dbstatements::exportCashFlow(app::spreadsheetApplication(), form_, cellTexts(), periodCaption->text(),
                                          unitLabel->text(), ui::facadeTalk());
    }
    showExported(wb);
}

// The grid as it stands: nothing is recomputed.
void CashFlowPage::printSheet() {
    printStatementPage(form_ == CashFlowForm::SmallEnterprise ? dbstatements::StatementPrint::SmallEnterpriseCashFlow
                                                              : dbstatements::StatementPrint::NonProfitCashFlow,
                       cellTexts(), periodCaption->text());
}

// Returns null when the page of that form has not been built or is already gone.
CashFlowPage* cashFlowPage(CashFlowForm form) { return pages[slot(form)]; }

// Creates no page itself: each factory runs when it is called with a tab, and the constructor then
// fills the slot that cashFlowPage() reads.
void registerCashFlowPages() {
    dbwindowui::registerPage(dbwindow::kCashFlowPage,
                             [](QWidget* tab) { return std::make_unique<CashFlowPage>(tab, CashFlowForm::SmallEnterprise); });
    dbwindowui::registerPage(dbwindow::kNonProfitCashFlowPage,
                             [](QWidget* tab) { return std::make_unique<CashFlowPage>(tab, CashFlowForm::NonProfit); });
}

} // namespace dbstatementsui
