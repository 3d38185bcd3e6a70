/*
 * Shows the balance sheet on two tabs of the working window, one class serving both forms through
 * the form_ it is built with. The constructor creates the controls, build() lays out the grid with
 * its fixed texts, and writeReport() later fills the amount columns. A refresh turns the date
 * label's text into the report period in the shared application state, and the computation then
 * works from that state. Printing and the non-profit export take the grid's texts as they stand,
 * so they show what the last successful refresh left there.
 */
#include "accounting/period.h"
#include "database/statements/ui/balancesheetpage.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/statements/pagecommands.h"
#include "database/statements/ui/sheetruns.h"
#include "database/statements/ui/printcommand.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"

#include <QPushButton>

namespace dbstatementsui {

using dbstatements::SheetForm;

namespace {

// Non-owning pointers, one per form. The constructor sets the entry and the destructor clears it;
// the page itself belongs to whoever holds the unique_ptr made by the registered factory.
BalanceSheetPage* pages[2] = {nullptr, nullptr};

int slot(SheetForm f) { return f == SheetForm::SmallEnterprise ? 0 : 1; }

} // namespace

BalanceSheetPage::BalanceSheetPage(QWidget* tabPage, SheetForm f)
    : StatementPage(tabPage, f == SheetForm::SmallEnterprise ? QStringLiteral("BalanceSheetPage") : QStringLiteral("NonProfitBalanceSheetPage"),
                    f == SheetForm::SmallEnterprise ? QStringLiteral("MSFlexGrid7") : QStringLiteral("MSFlexGrid16"),
                    dbstatements::sheetLayout(f).gridRows(), dbstatements::kGridColumns),
      form_(f) {
    const bool se = f == SheetForm::SmallEnterprise;
    const dbstatements::SheetLayout& l = dbstatements::sheetLayout(f);
    unitLabel = label(QStringLiteral("编制单位："), se ? QStringLiteral("Label8") : QStringLiteral("Label35"), 1260, kHeadingTop, 6615);
    dateLabel = eventLabel(QStringLiteral("  年    月    日"), se ? QStringLiteral("Label7") : QStringLiteral("Label36"),
                           se ? 7700 : 7695, 2295);
    makeHeadings(l.title, se ? QStringLiteral("Label11") : QStringLiteral("Label32"), l.formCode,
                 se ? QStringLiteral("Label10") : QStringLiteral("Label33"), l.unitCaption,
                 se ? QStringLiteral("Label9") : QStringLiteral("Label34"));
    // The hint exists on this form alone. On the other one hintLabel stays null, which is why its
    // users test the pointer as well as the command flag.
    if (se) {
        hintLabel = label(dbstatements::pageHint(), QStringLiteral("Label45"), 9960, kHeadingTop, 3735);
        hintLabel->setStyleSheet(QStringLiteral("color: red;"));
    }
    refreshButton = button("刷新", se ? QStringLiteral("Command37") : QStringLiteral("Command90"), 1560, [this] { refresh(); });
    taller = button("行高+", se ? QStringLiteral("Command36") : QStringLiteral("Command91"), 2360, [this] { rowHeightUp(); });
    shorter = button("行高-", se ? QStringLiteral("Command38") : QStringLiteral("Command89"), 3160, [this] { rowHeightDown(); });
    exportButton = button("导出", se ? QStringLiteral("Command39") : QStringLiteral("Command88"), 3960, [this] { exportSheet(); });
    exportButton->setToolTip(QStringLiteral("导出当前报表到Excel文件"));
    printButton = button(se ? "dayin" : "打印", se ? QStringLiteral("Command96") : QStringLiteral("Command103"), 4760,
                         [this] { printSheet(); });
    dateLabel->onClick = [this] { ui::runCommand([this] { dateClick(); }); };
    pages[slot(f)] = this;
}

BalanceSheetPage::~BalanceSheetPage() {
    // The handler captures this page, so it is dropped first; a click arriving later would
    // otherwise run on a destroyed object.
    dateLabel->onClick = nullptr;
    // A newer page of the same form may already have taken the slot, and its entry must survive
    // the old page's end.
    if (pages[slot(form_)] == this) pages[slot(form_)] = nullptr;
}

int BalanceSheetPage::tabNumber() const {
    return form_ == SheetForm::SmallEnterprise ? dbwindow::kBalanceSheetPage : dbwindow::kNonProfitBalanceSheetPage;
}

QLabel* BalanceSheetPage::periodLabel() { return dateLabel; }

void BalanceSheetPage::build() {
    const dbstatements::SheetLayout& l = dbstatements::sheetLayout(form_);
    // written by the page switch before the layout, with the settings it has just loaded
    unitLabel->setText(QStringLiteral("编制单位： ") + app::state().params.g_unitName);
    fitGridToTab();
    // Redrawing stays off until texts, widths and bands are in place, so the grid is not repainted
    // for each cell. Every path that turns it off has to turn it on again.
    grid->setRedraw(false);
    grid->setRows(l.gridRows());
    grid->setFormatString(l.formatString);
    centreHeadings(1, dbstatements::kGridColumns);
    for (int c = 0; c < dbstatements::kGridColumns; ++c) grid->setColWidth(c, l.columnWidths[std::size_t(c)]);
    const dbstatements::CellTable cells = dbstatements::layoutCells(form_);
    // Row 0 keeps the headings from the format string. Columns 0, 1, 2, 5 and 6 hold the fixed
    // texts of the two halves; 3, 4, 7 and 8 are left for the amounts that writeReport() puts in.
    for (int r = 1; r < l.gridRows(); ++r)
        for (int c : {0, 1, 2, 5, 6}) grid->setTextMatrix(r, c, cells[std::size_t(r)][c]);
    // Under repeat fill a cell setting applies to the whole selection, which lets a band be
    // painted as one block. Single is restored afterwards so that later settings reach one cell
    // again.
    grid->setFillStyle(ui::flexFillRepeat);
    for (const dbstatements::Band& b : l.bands) paintBand(b.firstRow, b.firstColumn, b.lastRow, b.lastColumn);
    grid->setFillStyle(ui::flexFillSingle);
    selectCell(1, 1);
    grid->setRedraw(true);
    grid->setFocus();
    placeHeadings(6700, 13300, 13500);
    // Set last, so the page counts as laid out only when the steps above have run through.
    laidOut_ = true;
}

void BalanceSheetPage::writeReport() {
    // The computation finishes before the grid is touched. Without a result the old amounts stay,
    // rather than a half-filled table.
    const std::optional<accounting::LineMap> lines = dbstatementsui::computeSheetLines(form_, app::state());
    if (!lines) return;
    const dbstatements::CellTable cells = dbstatements::sheetCells(form_, *lines);
    grid->setRedraw(false);
    // The loop stops at the shorter of grid and table, so a difference in row counts cannot index
    // past either one.
    for (int r = 1; r < grid->Rows() && r < int(cells.size()); ++r)
        for (int c : {3, 4, 7, 8}) grid->setTextMatrix(r, c, cells[std::size_t(r)][c]);
    grid->setRedraw(true);
}

// The order matters: settings are loaded before the state is read, and the period is stored before
// writeReport(), because computeSheetLines() is given just the form and the state.
void BalanceSheetPage::refresh() {
    // Looked up by tab number and dereferenced without a test, so both balance sheet tabs must
    // have an entry in that command table.
    const auto member = dbstatements::statementPageCommands(tabNumber());
    if (member->hidesHint && hintLabel) hintLabel->hide();
    dropLedgerHints();
    dbstoreui::loadSettings();
    auto& as = app::state();
    if (member->clearsAuxDetail) as.flags.g_showAuxDetail = 0;
    const accounting::YearMonth m = accounting::readPeriodLabel(accounting::PeriodLabel::Date, dateLabel->text(),
                                                                {as.link.g_lastVoucherYear, as.link.g_lastVoucherMonth});
    as.period.g_reportYear = m.year;
    as.period.g_reportEndMonth = m.month;
    // With the flag set, a label naming month 3 gives start month 3 and end month 3. Without it
    // the start month keeps its earlier value and only year and end month change.
    if (member->setsStartMonth) as.period.g_reportStartMonth = m.month;
    writeReport();
    if (member->focusesGrid) grid->setFocus();
}

void BalanceSheetPage::dateClick() {
    if (dbstatements::statementPageCommands(tabNumber())->hidesHint && hintLabel) hintLabel->hide();
    askReportPeriod();
}

void BalanceSheetPage::exportSheet() {
    // the small-enterprise export computes afresh and says so itself
    if (form_ == SheetForm::NonProfit && refusedForOpenSet(dbstatements::StatementPrint::NonProfitBalanceSheet)) return;
    auto& as = app::state();
    sheet::Application& xl = app::spreadsheetApplication();
    // The small-enterprise export gets no grid texts, so changes made in the grid do not reach it.
    // The non-profit one is handed the grid's texts and the date label.
    sheet::Workbook* wb = form_ == SheetForm::SmallEnterprise
                              ? dbstatementsui::exportSmallEnterprise(as, xl)
                              : dbstatementsui::exportNonProfit(as, xl, cellTexts(), dateLabel->text());
    showExported(wb);
}

// The grid as it stands: nothing is recomputed.
void BalanceSheetPage::printSheet() {
    printStatementPage(form_ == SheetForm::SmallEnterprise ? dbstatements::StatementPrint::SmallEnterpriseBalanceSheet
                                                           : dbstatements::StatementPrint::NonProfitBalanceSheet,
                       cellTexts(), dateLabel->text());
}

// Null before the page of that form is built and after it is destroyed, so callers have to test
// the result.
BalanceSheetPage* balanceSheetPage(SheetForm form) { return pages[slot(form)]; }

// Only hands over the factories. A page comes into being when one of them is called with its tab,
// and until then balanceSheetPage() returns null.
void registerBalanceSheetPages() {
    dbwindowui::registerPage(dbwindow::kBalanceSheetPage,
                             [](QWidget* tab) { return std::make_unique<BalanceSheetPage>(tab, SheetForm::SmallEnterprise); });
    dbwindowui::registerPage(dbwindow::kNonProfitBalanceSheetPage,
                             [](QWidget* tab) { return std::make_unique<BalanceSheetPage>(tab, SheetForm::NonProfit); });
}

} // namespace dbstatementsui
