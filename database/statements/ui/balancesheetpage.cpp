#include "database/statements/ui/balancesheetpage.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/statements/pagecommands.h"
#include "database/statements/sheetrun.h"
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

constexpr double kGridLeft = 1080, kGridTop = 1200;
constexpr qint64 kBandColour = 0xADDEFF;   // RGB(255, 222, 173)

BalanceSheetPage* pages[2] = {nullptr, nullptr};

int slot(SheetForm f) { return f == SheetForm::SmallEnterprise ? 0 : 1; }

QLabel* label(QWidget* tab, const QString& text, double left, double top, double width) {
    auto* l = new QLabel(text, tab);
    ui::placeTwips(l, left, top, width, 255);
    return l;
}

QPushButton* button(QWidget* tab, const char* caption, double top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), tab);
    ui::placeTwips(b, 120, top, 800, 400);
    return b;
}

template <class F>
void onClick(QObject* owner, QPushButton* b, F f) {
    QObject::connect(b, &QPushButton::clicked, owner, [f] { ui::runCommand(f); });
}

} // namespace

BalanceSheetPage::BalanceSheetPage(QWidget* tabPage, SheetForm f) : tab(tabPage), form_(f) {
    const bool se = f == SheetForm::SmallEnterprise;
    const dbstatements::SheetLayout& l = dbstatements::sheetLayout(f);
    setObjectName(se ? QStringLiteral("BalanceSheetPage") : QStringLiteral("NonProfitBalanceSheetPage"));
    grid = new ui::FlexGrid(tab);
    grid->setObjectName(se ? QStringLiteral("MSFlexGrid7") : QStringLiteral("MSFlexGrid16"));
    grid->setRows(l.gridRows());
    grid->setCols(dbstatements::kGridColumns);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setRowHeightMin(dbstatements::kDesignedRowHeight);
    grid->setWheelPaging(true);
    grid->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    ui::placeTwips(grid, kGridLeft, kGridTop, 14000, 8000);

    unitLabel = label(tab, QStringLiteral("编制单位："), 1260, 960, 6615);
    unitLabel->setObjectName(se ? QStringLiteral("Label8") : QStringLiteral("Label35"));
    dateLabel = new dbwindowui::EventLabel(tab);
    dateLabel->setObjectName(se ? QStringLiteral("Label7") : QStringLiteral("Label36"));
    dateLabel->setText(QStringLiteral("  年    月    日"));
    dateLabel->setCursor(Qt::PointingHandCursor);
    ui::placeTwips(dateLabel, se ? 7700 : 7695, 960, 2295, 255);
    titleLabel = label(tab, l.title, 0, 0, 2400);
    titleLabel->setObjectName(se ? QStringLiteral("Label11") : QStringLiteral("Label32"));
    QFont title(QStringLiteral("宋体"));
    title.setPointSizeF(14.25);
    title.setBold(true);
    titleLabel->setFont(title);
    ui::placeTwips(titleLabel, 0, 0, 2400, 400);
    formLabel = label(tab, l.formCode, 0, 0, 1500);
    formLabel->setObjectName(se ? QStringLiteral("Label10") : QStringLiteral("Label33"));
    amountUnitLabel = label(tab, l.unitCaption, 0, 0, 1500);
    amountUnitLabel->setObjectName(se ? QStringLiteral("Label9") : QStringLiteral("Label34"));
    if (se) {
        hintLabel = label(tab, dbstatements::pageHint(), 9960, 960, 3735);
        hintLabel->setObjectName(QStringLiteral("Label45"));
        hintLabel->setStyleSheet(QStringLiteral("color: red;"));
    }
    refreshButton = button(tab, "刷新", 1560);
    taller = button(tab, "行高+", 2360);
    shorter = button(tab, "行高-", 3160);
    exportButton = button(tab, "导出", 3960);
    exportButton->setToolTip(QStringLiteral("导出当前报表到Excel文件"));
    refreshButton->setObjectName(se ? QStringLiteral("Command37") : QStringLiteral("Command90"));
    taller->setObjectName(se ? QStringLiteral("Command36") : QStringLiteral("Command91"));
    shorter->setObjectName(se ? QStringLiteral("Command38") : QStringLiteral("Command89"));
    exportButton->setObjectName(se ? QStringLiteral("Command39") : QStringLiteral("Command88"));
    onClick(this, refreshButton, [this] { refresh(); });
    onClick(this, taller, [this] { rowHeightUp(); });
    onClick(this, shorter, [this] { rowHeightDown(); });
    onClick(this, exportButton, [this] { exportSheet(); });
    printButton = button(tab, se ? "dayin" : "打印", 4760);
    printButton->setObjectName(se ? QStringLiteral("Command96") : QStringLiteral("Command103"));
    onClick(this, printButton, [this] { printSheet(); });
    dateLabel->onClick = [this] { ui::runCommand([this] { dateClick(); }); };
    dateLabel->onMouseMove = [] { dbwindowui::hideNavigationPages(); };
    pages[slot(f)] = this;
}

BalanceSheetPage::~BalanceSheetPage() {
    grid->onMouseMove = nullptr;
    dateLabel->onClick = nullptr;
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
    const double tabHeight = ui::toTwips(tab->height()), tabWidth = ui::toTwips(tab->width());
    ui::placeTwips(grid, kGridLeft, kGridTop, std::max(0.0, tabWidth - kGridLeft), std::max(0.0, tabHeight - kGridTop));
    grid->setRedraw(false);
    grid->setRows(l.gridRows());
    grid->setFormatString(l.formatString);
    for (int c = 1; c < dbstatements::kGridColumns; ++c) {
        grid->setRow(0);
        grid->setCol(c);
        grid->setCellAlignment(ui::flexAlignCenterCenter);
    }
    for (int c = 0; c < dbstatements::kGridColumns; ++c) grid->setColWidth(c, l.columnWidths[std::size_t(c)]);
    const dbstatements::CellTable cells = dbstatements::layoutCells(form_);
    for (int r = 1; r < l.gridRows(); ++r)
        for (int c : {0, 1, 2, 5, 6}) grid->setTextMatrix(r, c, cells[std::size_t(r)][c]);
    grid->setFillStyle(ui::flexFillRepeat);
    for (const dbstatements::Band& b : l.bands) {
        grid->setRow(b.firstRow);
        grid->setCol(b.firstColumn);
        grid->setRowSel(b.lastRow);
        grid->setColSel(b.lastColumn);
        grid->setCellBackColor(kBandColour);
    }
    grid->setFillStyle(ui::flexFillSingle);
    grid->setRow(1);
    grid->setCol(1);
    grid->setRowSel(1);
    grid->setColSel(1);
    grid->setRedraw(true);
    grid->setFocus();
    dbwindowui::setLeft(titleLabel, kGridLeft + 6700);
    dbwindowui::setTop(titleLabel, kGridTop - 660);
    dbwindowui::setLeft(amountUnitLabel, kGridLeft + 13300);
    dbwindowui::setTop(amountUnitLabel, dbwindowui::topOf(unitLabel));
    dbwindowui::setLeft(formLabel, kGridLeft + 13500);
    dbwindowui::setTop(formLabel, dbwindowui::topOf(amountUnitLabel) - 300);
    laidOut_ = true;
}

void BalanceSheetPage::writeReport() {
    const std::optional<statements::LineMap> lines = dbstatements::computeSheetLines(form_, app::state());
    if (!lines) return;
    const dbstatements::CellTable cells = dbstatements::sheetCells(form_, *lines);
    grid->setRedraw(false);
    for (int r = 1; r < grid->Rows() && r < int(cells.size()); ++r)
        for (int c : {3, 4, 7, 8}) grid->setTextMatrix(r, c, cells[std::size_t(r)][c]);
    grid->setRedraw(true);
}

dbstatements::CellTable BalanceSheetPage::cellTexts() const { return gridTexts(*grid); }

dbstatements::CellTable gridTexts(const ui::FlexGrid& grid) {
    dbstatements::CellTable t;
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.Cols(); ++c) row << grid.TextMatrix(r, c);
        t.push_back(row);
    }
    return t;
}

void setRefreshPeriod(const QString& periodLabel) {
    dropLedgerHints();
    dbstoreui::loadSettings();
    auto& as = app::state();
    const dbstatements::ReportMonth m =
        dbstatements::refreshPeriod(periodLabel, as.link.g_lastVoucherYear, as.link.g_lastVoucherMonth);
    const dbstatements::RefreshSpan span = dbstatements::refreshSpan(m.month, as.period.g_reportQuarter);
    as.period.g_reportYear = m.year;
    as.period.g_reportStartMonth = span.startMonth;
    as.period.g_reportEndMonth = span.endMonth;
    as.period.g_reportQuarter = std::int16_t(span.quarter);
}

void dropLedgerHints() {
    if (!ui::isLoaded<Form8001>()) return;
    auto& w = ui::form<Form8001>();
    if (dbwindowui::WorkingPage* ledger = w.page(dbwindow::kLedgerPage))
        if (ui::FlexGrid* g = ledger->hintGrid(); g && !g->toolTip().isEmpty()) w.quxiaotishi();
}

void BalanceSheetPage::refresh() {
    const auto member = dbstatements::statementPageCommands(tabNumber());
    if (member->hidesHint && hintLabel) hintLabel->hide();
    dropLedgerHints();
    dbstoreui::loadSettings();
    auto& as = app::state();
    if (member->clearsAuxDetail) as.flags.g_showAuxDetail = 0;
    const dbstatements::ReportMonth m =
        dbstatements::refreshPeriod(dateLabel->text(), as.link.g_lastVoucherYear, as.link.g_lastVoucherMonth);
    as.period.g_reportYear = m.year;
    as.period.g_reportEndMonth = m.month;
    if (member->setsStartMonth) as.period.g_reportStartMonth = m.month;
    writeReport();
    if (member->focusesGrid) grid->setFocus();
}

void BalanceSheetPage::dateClick() {
    if (dbstatements::statementPageCommands(tabNumber())->hidesHint && hintLabel) hintLabel->hide();
    dropLedgerHints();
    dbwindowui::showReportPeriodDialog();
}

void BalanceSheetPage::rowHeightUp() { grid->setRowHeightMin(dbstatements::rowHeightUp(grid->RowHeightMin())); }

void BalanceSheetPage::rowHeightDown() { grid->setRowHeightMin(dbstatements::rowHeightDown(grid->RowHeightMin())); }

void BalanceSheetPage::exportSheet() {
    auto& as = app::state();
    sheet::Application& xl = app::spreadsheetApplication();
    sheet::Workbook* wb = form_ == SheetForm::SmallEnterprise
                              ? dbstatements::exportSmallEnterprise(as, xl)
                              : dbstatements::exportNonProfit(as, xl, cellTexts(), dateLabel->text());
    if (wb && app::hooks().showWorkbookWindow) app::hooks().showWorkbookWindow(wb);
}

// The grid as it stands: nothing is recomputed.
void BalanceSheetPage::printSheet() {
    printStatementPage(form_ == SheetForm::SmallEnterprise ? dbstatements::StatementPrint::SmallEnterpriseBalanceSheet
                                                           : dbstatements::StatementPrint::NonProfitBalanceSheet,
                       cellTexts(), dateLabel->text());
}

BalanceSheetPage* balanceSheetPage(SheetForm form) { return pages[slot(form)]; }

void registerBalanceSheetPages() {
    dbwindowui::registerPage(dbwindow::kBalanceSheetPage,
                             [](QWidget* tab) { return std::make_unique<BalanceSheetPage>(tab, SheetForm::SmallEnterprise); });
    dbwindowui::registerPage(dbwindow::kNonProfitBalanceSheetPage,
                             [](QWidget* tab) { return std::make_unique<BalanceSheetPage>(tab, SheetForm::NonProfit); });
}

} // namespace dbstatementsui
