#include "database/statements/ui/cashflowpage.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "database/statements/cashflowexport.h"
#include "database/statements/pagecommands.h"
#include "database/statements/ui/balancesheetpage.h"
#include "database/statements/ui/printcommand.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/periods.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"

#include <QPushButton>

namespace dbstatementsui {

using dbstatements::CashFlowForm;

namespace {

constexpr double kGridLeft = 1080, kGridTop = 1200;
constexpr double kUnitTop = 960;          // the organisation labels of the statement pages
constexpr qint64 kBandColour = 0xADDEFF;  // RGB(255, 222, 173)
constexpr int kColumns = 5;

CashFlowPage* pages[2] = {nullptr, nullptr};

int slot(CashFlowForm f) { return f == CashFlowForm::SmallEnterprise ? 0 : 1; }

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

// The highlighted rows: the nets, and on the non-profit form the subtotals too.
std::vector<int> bandRows(CashFlowForm f) {
    if (f == CashFlowForm::SmallEnterprise) return {8, 15, 22};
    return {8, 13, 14, 20, 24, 25, 29, 33, 34};
}

} // namespace

CashFlowPage::CashFlowPage(QWidget* tabPage, CashFlowForm f) : tab(tabPage), form_(f) {
    const bool se = f == CashFlowForm::SmallEnterprise;
    setObjectName(se ? QStringLiteral("CashFlowPage") : QStringLiteral("NonProfitCashFlowPage"));
    const dbstatements::CellTable layout = dbstatements::cashFlowLayoutCells(f);
    grid = new ui::FlexGrid(tab);
    grid->setObjectName(se ? QStringLiteral("MSFlexGrid9") : QStringLiteral("MSFlexGrid17"));
    grid->setRows(int(layout.size()));
    grid->setCols(kColumns);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setRowHeightMin(dbstatements::kDesignedRowHeight);
    grid->setWheelPaging(true);
    grid->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    ui::placeTwips(grid, kGridLeft, kGridTop, 14000, 8000);

    unitLabel = label(tab, QStringLiteral("编制单位："), 1260, kUnitTop, 5535);
    unitLabel->setObjectName(se ? QStringLiteral("Label18") : QStringLiteral("Label41"));
    periodCaption = new dbwindowui::EventLabel(tab);
    periodCaption->setObjectName(se ? QStringLiteral("Label17") : QStringLiteral("Label37"));
    periodCaption->setText(QStringLiteral("xxxx 年 xx 月份"));
    periodCaption->setCursor(Qt::PointingHandCursor);
    ui::placeTwips(periodCaption, 6900, kUnitTop, 2295, 255);
    titleLabel = label(tab, se ? QStringLiteral("现金流量表") : QStringLiteral("    现金流量表"), 0, 0, 2400);
    titleLabel->setObjectName(se ? QStringLiteral("Label21") : QStringLiteral("Label38"));
    QFont title(QStringLiteral("宋体"));
    title.setPointSizeF(14.25);
    title.setBold(true);
    titleLabel->setFont(title);
    ui::placeTwips(titleLabel, 0, 0, 2400, 400);
    formLabel = label(tab, se ? QStringLiteral("会小企03表") : QStringLiteral("会民非03表"), 0, 0, 1500);
    formLabel->setObjectName(se ? QStringLiteral("Label20") : QStringLiteral("Label39"));
    amountUnitLabel = label(tab, QStringLiteral("单位：元"), 0, 0, 1500);
    amountUnitLabel->setObjectName(se ? QStringLiteral("Label19") : QStringLiteral("Label40"));
    refreshButton = button(tab, "刷新", 1560);
    refreshButton->setObjectName(se ? QStringLiteral("Command45") : QStringLiteral("Command94"));
    onClick(this, refreshButton, [this] { refresh(); });
    if (se) {
        exportButton = button(tab, "导出", 2360);
        exportButton->setObjectName(QStringLiteral("Command47"));
        exportButton->setToolTip(QStringLiteral("导出当前报表到Excel文件"));
        onClick(this, exportButton, [this] { exportSheet(); });
    } else {
        taller = button(tab, "行高+", 2360);
        taller->setObjectName(QStringLiteral("Command95"));
        onClick(this, taller, [this] { rowHeightUp(); });
    }
    printButton = button(tab, se ? "dayin" : "打印", se ? 4800 : 3960);
    printButton->setObjectName(se ? QStringLiteral("Command102") : QStringLiteral("Command93"));
    onClick(this, printButton, [this] { printSheet(); });
    periodCaption->onClick = [this] { ui::runCommand([this] { periodClick(); }); };
    periodCaption->onMouseMove = [] { dbwindowui::hideNavigationPages(); };
    pages[slot(f)] = this;
}

CashFlowPage::~CashFlowPage() {
    grid->onMouseMove = nullptr;
    periodCaption->onClick = nullptr;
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
    dbwindowui::setLeft(titleLabel, kGridLeft + (se ? 5700 : 4700));
    dbwindowui::setTop(titleLabel, kGridTop - 660);
    dbwindowui::setLeft(amountUnitLabel, kGridLeft + 11000);
    dbwindowui::setTop(amountUnitLabel, dbwindowui::topOf(unitLabel));
    dbwindowui::setLeft(formLabel, kGridLeft + 10800);
    dbwindowui::setTop(formLabel, kUnitTop - 300);
    dbstoreui::loadSettings();
    periodCaption->setText(dbwindow::periodText(dbwindow::PeriodText::C, as.period.g_reportYear, as.period.g_reportEndMonth));

    const double tabHeight = ui::toTwips(tab->height()), tabWidth = ui::toTwips(tab->width());
    ui::placeTwips(grid, kGridLeft, kGridTop, std::max(0.0, tabWidth - kGridLeft), std::max(0.0, tabHeight - kGridTop));
    const dbstatements::CellTable cells = dbstatements::cashFlowLayoutCells(form_);
    grid->setRedraw(false);
    grid->setRows(int(cells.size()));
    grid->setFormatString(QStringLiteral("^|<项  目|^行次|>本月金额|>本年累计金额"));
    for (int c = 1; c < kColumns; ++c) {
        grid->setRow(0);
        grid->setCol(c);
        grid->setCellAlignment(ui::flexAlignCenterCenter);
    }
    const int widths[kColumns] = {500, 5400, 600, 2400, 2400};
    for (int c = 0; c < kColumns; ++c) grid->setColWidth(c, widths[c]);
    for (int r = 1; r < int(cells.size()); ++r)
        for (int c : {0, 1, 2}) grid->setTextMatrix(r, c, cells[std::size_t(r)][c]);
    grid->setFillStyle(ui::flexFillRepeat);
    for (int r : bandRows(form_)) {
        grid->setRow(r);
        grid->setCol(1);
        grid->setRowSel(r);
        grid->setColSel(kColumns - 1);
        grid->setCellBackColor(kBandColour);
    }
    grid->setFillStyle(ui::flexFillSingle);
    grid->setRow(1);
    grid->setCol(3);
    grid->setRowSel(1);
    grid->setColSel(3);
    grid->setRedraw(true);
    if (!se) grid->setFocus();
    laidOut_ = true;
}

void CashFlowPage::writeReport() {
    const std::optional<dbstatements::CellTable> cells = dbstatements::computeCashFlow(form_, app::state());
    if (!cells) return;
    grid->setRedraw(false);
    for (int r = 0; r < grid->Rows() && r < int(cells->size()); ++r)
        for (int c : {3, 4}) grid->setTextMatrix(r, c, (*cells)[std::size_t(r)].value(c));
    grid->setRedraw(true);
    if (form_ == CashFlowForm::NonProfit) grid->setFocus();
}

dbstatements::CellTable CashFlowPage::cellTexts() const { return gridTexts(*grid); }

void CashFlowPage::refresh() {
    setRefreshPeriod(periodCaption->text());
    writeReport();
}

void CashFlowPage::periodClick() {
    dropLedgerHints();
    dbwindowui::showReportPeriodDialog();
}

// 行高+ acts only below the designed height, which nothing on this page lowers
void CashFlowPage::rowHeightUp() { grid->setRowHeightMin(dbstatements::rowHeightUp(grid->RowHeightMin())); }

void CashFlowPage::exportSheet() {
    sheet::Workbook* wb = dbstatements::exportCashFlow(app::state(), app::spreadsheetApplication(), form_, cellTexts(),
                                                       periodCaption->text(), unitLabel->text());
    if (wb && app::hooks().showWorkbookWindow) app::hooks().showWorkbookWindow(wb);
}

// The grid as it stands: nothing is recomputed.
void CashFlowPage::printSheet() {
    printStatementPage(form_ == CashFlowForm::SmallEnterprise ? dbstatements::StatementPrint::SmallEnterpriseCashFlow
                                                              : dbstatements::StatementPrint::NonProfitCashFlow,
                       cellTexts(), periodCaption->text());
}

CashFlowPage* cashFlowPage(CashFlowForm form) { return pages[slot(form)]; }

void registerCashFlowPages() {
    dbwindowui::registerPage(dbwindow::kCashFlowPage,
                             [](QWidget* tab) { return std::make_unique<CashFlowPage>(tab, CashFlowForm::SmallEnterprise); });
    dbwindowui::registerPage(dbwindow::kNonProfitCashFlowPage,
                             [](QWidget* tab) { return std::make_unique<CashFlowPage>(tab, CashFlowForm::NonProfit); });
}

} // namespace dbstatementsui
