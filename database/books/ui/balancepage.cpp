/*
 * Shows the account balance table as a page of the database window, with refresh, ledger and
 * export buttons. A refresh reads the period from the caption of Label5, stores it in the program
 * state and runs the engine on that state; only a run without a stop reaches fillBalanceGrid. The
 * state is thus the link between the page, the engine and the export, and must be filled before
 * either runs. The grid's row colours carry meaning too: a click marks only rows that the fill
 * left unshaded.
 */
#include "database/books/ui/balancepage.h"
#include "database/books/ui/ledgerpage.h"

#include "accounting/period.h"
#include "app/core/appstate.h"
#include "database/books/balancetable.h"
#include "database/books/ui/edge.h"
#include "database/books/ui/balanceexport.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/periods.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

namespace dbbooksui {

namespace {

// Positions are in twips and shared by the constructor and yuebiaobq, so the buttons and the grid
// start at the same height.
constexpr double kGridTop = 700;
constexpr double kGridLeft = 1000;
constexpr int kColumns = 11;
// Colours hold blue in the high byte and red in the low one: 0xADDEFF is red FF, green DE, blue
// AD.
constexpr qint64 kLevel1Colour = 15130800;   // RGB(176, 224, 230)
constexpr qint64 kParentColour = 0xADDEFF;   // RGB(255, 222, 173)
constexpr qint64 kMarkColour = 0x00FFFF;     // RGB(255, 255, 0)

QPushButton* pageButton(QWidget* tab, const char* caption, double top, const char* tip = nullptr) {
    auto* b = new QPushButton(QString::fromUtf8(caption), tab);
    ui::placeTwips(b, 120, top, 780, 400);
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    return b;
}

template <class Page>
void onClick(Page* page, QPushButton* b, void (Page::*handler)()) {
    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed.
    QObject::connect(b, &QPushButton::clicked, page, [page, handler] { ui::runCommand([&] { (page->*handler)(); }); });
}

} // namespace

// Creates the controls as children of the tab and wires them; captions, column widths and the
// period text come later in build().
BalanceTablePage::BalanceTablePage(QWidget* tabPage) : tab(tabPage) {
    setObjectName(QStringLiteral("BalanceTablePage"));
    MSFlexGrid6 = makeBalanceGrid(tab);
    MSFlexGrid6->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    MSFlexGrid6->onClick = [this] { ui::runCommand([this] { MSFlexGrid6_Click(); }); };

    Label5 = new dbwindowui::EventLabel(tab);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->onClick = [this] { ui::runCommand([this] { Label5_Click(); }); };
    ui::placeTwips(Label5, kGridLeft, 220, 4800, 300);
    Label6 = new QLabel(tab);
    Label6->setObjectName(QStringLiteral("Label6"));
    ui::placeTwips(Label6, kGridLeft + 5400, 220, 5000, 300);
    Label44 = new QLabel(QStringLiteral("点击左侧期间位置，或左侧刷新按钮更新数据"), tab);
    Label44->setObjectName(QStringLiteral("Label44"));
    dbwindowui::setForeColor(Label44, 0x0000FF);
    ui::placeTwips(Label44, kGridLeft + 10800, 220, 5000, 300);

    Command24 = pageButton(tab, "刷新", kGridTop);
    Command33 = pageButton(tab, "明细账", kGridTop + 600);
    Command35 = pageButton(tab, "导出", kGridTop + 1200, "导出打印");
    Check2 = new QCheckBox(QStringLiteral("标 记"), tab);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setToolTip(QStringLiteral("选中后，点击余额表时会对点击行标记颜色。"));
    ui::placeTwips(Check2, 120, kGridTop + 1900, 860, 300);
    Command24->setObjectName(QStringLiteral("Command24"));
    Command33->setObjectName(QStringLiteral("Command33"));
    Command35->setObjectName(QStringLiteral("Command35"));
    onClick(this, Command24, &BalanceTablePage::Command24_Click);
    onClick(this, Command33, &BalanceTablePage::Command33_Click);
    onClick(this, Command35, &BalanceTablePage::Command35_Click);
}

// The grid and the label belong to the tab and may outlive the page, while their handlers hold a
// pointer to it; clearing them prevents a call into a destroyed page. The buttons are covered by
// their connection context.
BalanceTablePage::~BalanceTablePage() {
    MSFlexGrid6->onMouseMove = nullptr;
    MSFlexGrid6->onClick = nullptr;
    Label5->onClick = nullptr;
}

void BalanceTablePage::build() {
    Label6->setText(QStringLiteral("编制单位： ") + app::state().params.g_unitName);
    yuebiaobq();
    Check2->setChecked(true);
}

// Column 1 gets this width in yuebiaobq, which makes it the sign that the layout has run; change
// both numbers together.
bool BalanceTablePage::laidOut() const { return MSFlexGrid6->ColWidth(1) == 1800; }
ui::FlexGrid* BalanceTablePage::panelGrid() { return MSFlexGrid6; }
QWidget* BalanceTablePage::focusTarget() { return MSFlexGrid6; }
QLabel* BalanceTablePage::periodLabel() { return Label5; }
ui::FlexGrid* BalanceTablePage::hintGrid() { return MSFlexGrid6; }

void BalanceTablePage::yuebiaobq() {
    ui::FlexGrid* g = MSFlexGrid6;
    const double height = ui::toTwips(tab->height()), width = ui::toTwips(tab->width());
    // The grid takes what the tab leaves to the right and below; the lower bound of 0 covers a tab
    // still smaller than the margins.
    ui::placeTwips(g, kGridLeft, kGridTop, std::max(0.0, width - kGridLeft), std::max(0.0, height - kGridTop));
    g->setFormatString(QStringLiteral("^序号|<科目代码|<科目名称|>年初余额|>年初余额|>本期发生|>本期发生|>本年累计|>本年累计|>期末余额|>期末余额"));
    // With the single fill style a format applies to the current cell alone, so the loop visits
    // each header cell.
    g->setFillStyle(ui::flexFillSingle);
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c < kColumns; ++c) {
            g->setRow(r);
            g->setCol(c);
            g->setCellAlignment(ui::flexAlignCenterCenter);
        }
    g->setMergeCells(ui::flexMergeFree);
    const QString fixedCaptions[] = {QStringLiteral("序号"), QStringLiteral("科目代码"), QStringLiteral("科目名称")};
    for (int c = 0; c <= 2; ++c) {
        // Free merging joins neighbouring cells with equal text, so the same caption in rows 0 and
        // 1 makes one tall header cell.
        g->setMergeCol(c, true);
        g->setTextMatrix(0, c, fixedCaptions[c]);
        g->setTextMatrix(1, c, fixedCaptions[c]);
    }
    g->setMergeRow(0, true);
    const QString groups[] = {QStringLiteral("年初余额"), QStringLiteral("本期发生"), QStringLiteral("累计发生"),
                              QStringLiteral("期末余额")};
    // Each group spans two columns from 3 on: group 1 fills columns 5 and 6. The equal texts in
    // row 0 merge across, and row 1 tells debit from credit.
    for (int i = 0; i < 4; ++i) {
        g->setTextMatrix(0, 3 + 2 * i, groups[i]);
        g->setTextMatrix(0, 4 + 2 * i, groups[i]);
        g->setTextMatrix(1, 3 + 2 * i, QStringLiteral("借 方"));
        g->setTextMatrix(1, 4 + 2 * i, QStringLiteral("贷 方"));
    }
    g->setColWidth(0, 500);
    g->setColWidth(1, 1800);
    g->setColWidth(2, 3000);
    for (int c = 3; c < kColumns; ++c) g->setColWidth(c, 1800);
    dbstoreui::loadSettings();
    const app::SpreadsheetLink& link = app::state().link;
    Label5->setText(dbwindow::periodText(dbwindow::PeriodText::A, link.g_lastVoucherYear, link.g_lastVoucherMonth));
}

void BalanceTablePage::dropHints() {
    Label44->hide();
    // The hints live on the window's pages, so without a loaded Form8001 there is nothing to take
    // away.
    if (!ui::isLoaded<Form8001>()) return;
    Form8001& work = ui::form<Form8001>();
    // the hints are given and taken together; the ledger grid's tells for all of them
    dbwindowui::WorkingPage* ledger = work.page(dbwindow::kLedgerPage);
    ui::FlexGrid* probe = ledger && ledger->hintGrid() ? ledger->hintGrid() : MSFlexGrid6;
    if (!probe->ToolTipText().isEmpty()) work.quxiaotishi();
}

void BalanceTablePage::Command24_Click() {
    dropHints();
    dbstoreui::loadSettings();
    app::AppState& as = app::state();
    as.flags.g_showAuxDetail = 1;
    const accounting::YearMonth p = accounting::readPeriodLabel(accounting::PeriodLabel::Span, Label5->text(),
                                                                {as.link.g_lastVoucherYear, as.link.g_lastVoucherMonth});
    // The engine is handed only the program state, so the period has to be stored before
    // yuebiaoxieru runs.
    as.period.g_reportYear = p.year;
    as.period.g_reportEndMonth = p.month;
    yuebiaoxieru();
}

void BalanceTablePage::Label5_Click() {
    dropHints();
    dbwindowui::showReportPeriodDialog();
}

void BalanceTablePage::yuebiaoxieru() {
    QElapsedTimer timer;
    timer.start();
    // the grid changes only once the engine has its rows
    const dbbooks::DbBalanceResult run = dbbooks::runDbAccountBalances(app::state());
    // restart() returns the engine's milliseconds and sets the clock to zero, so the later
    // elapsed() covers the grid alone.
    times_.engine = timer.restart();
    // After a stop the grid keeps its former rows and times_.grid its former value.
    if (run.stop != dbbooks::DbBalanceStop::None) return;
    fillBalanceGrid(MSFlexGrid6, dbbooks::balanceGridRows(run.report));
    times_.grid = timer.elapsed();
}

void BalanceTablePage::Command33_Click() {
    ui::FlexGrid* g = MSFlexGrid6;
    const int row = g->Row();
    // The last row has no successor and passes an empty code instead of reading past the grid.
    const QString next = row + 1 < g->Rows() ? g->TextMatrix(row + 1, 1) : QString();
    const std::optional<dbwindow::LedgerRequest> rq =
        dbbooks::ledgerRequestOfRow(g->TextMatrix(row, 1), g->TextMatrix(row, 2), next);
    if (!rq) {
        ui::MsgBox(QStringLiteral("提示，请先选中科目余额表中有数据的要查看明细账数据的行"),
                   ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    openLedger(*rq);
}

void BalanceTablePage::MSFlexGrid6_Click() {
    if (!Check2->isChecked()) return;
    ui::FlexGrid* g = MSFlexGrid6;
    g->setFillStyle(ui::flexFillRepeat);
    const qint64 colour = g->CellBackColor();
    // Level 1 and parent rows keep their shade, since the mark would overwrite it. A marked row
    // passes this test and simply gets the same colour again.
    if (colour == kParentColour || colour == kLevel1Colour) return;
    std::optional<ui::UpdatesPaused> pause;
    if (ui::isLoaded<Form8001>()) pause.emplace(&ui::form<Form8001>());
    const int row = g->Row(), col = g->Col();
    // Row and Col set one corner of the selection, RowSel and ColSel the other. With 11 columns
    // and 1 fixed the range runs from column 2 to 10, and the repeat fill style colours all of it.
    g->setCol(2);
    g->setRowSel(row);
    g->setColSel(g->Cols() - g->FixedCols());
    g->setCellBackColor(kMarkColour);
    // Puts the current column back where the user clicked.
    g->setCol(col);
}

void BalanceTablePage::Command35_Click() {
    app::AppState& as = app::state();
    // the two options last one run
    struct Options {
        app::AppState& as;
        // Resetting in a destructor covers an exception from the export as well. It must come
        // after the export, which reads g_crossYearTotals while preparing its request.
        ~Options() {
            as.flags.g_crossYearTotals = 0;
            as.flags.g_keepEmptyRows = 0;
        }
    } options{as};
    dbstoreui::loadSettings();
    dbbooks::exportBalanceTableOfState(as);
}

// Two fixed header rows and one fixed number column; the third row is an empty data row until the
// first fill.
ui::FlexGrid* makeBalanceGrid(QWidget* parent) {
    auto* g = new ui::FlexGrid(parent);
    g->setObjectName(QStringLiteral("MSFlexGrid6"));
    g->setCols(kColumns);
    g->setRows(3);
    g->setFixedRows(2);
    g->setFixedCols(1);
    g->setFontName(QStringLiteral("宋体"));
    g->setFontSize(9.75);
    g->setWheelPaging(true);
    return g;
}

// `cells` must hold two more rows than `shades`: the extra rows at the end get text but no colour.
// With 5 shades the grid has 9 rows: 2 of header, 5 shaded by kind and 2 more.
void fillBalanceGrid(ui::FlexGrid* g, const dbbooks::BalanceGridRows& rows) {
    const int n = int(rows.shades.size());
    g->setRedraw(false);
    // Shrinking to the header first throws away the old rows with their text and colours; without
    // it old figures would show through, because empty cells are skipped below.
    g->setRows(2);
    g->setRows(n + 4);
    for (int r = 0; r < n + 2; ++r) {
        const std::array<QString, 11>& cells = rows.cells[std::size_t(r)];
        for (int c = 0; c < kColumns; ++c)
            if (!cells[std::size_t(c)].isEmpty()) g->setTextMatrix(r + 2, c, cells[std::size_t(c)]);
    }
    g->setFillStyle(ui::flexFillRepeat);
    for (int i = 0; i < n; ++i) {
        const dbbooks::RowShade shade = rows.shades[std::size_t(i)];
        if (shade == dbbooks::RowShade::None) continue;
        // Data row i stands in grid row i + 2, below the header; the selection from column 1 to
        // the last one is coloured in one step.
        g->setRow(i + 2);
        g->setCol(1);
        g->setRowSel(i + 2);
        g->setColSel(kColumns - 1);
        g->setCellBackColor(shade == dbbooks::RowShade::Level1 ? kLevel1Colour : kParentColour);
    }
    g->setTopRow(2);
    g->setRow(2);
    // The current cell goes to the opening debit if that is blank, otherwise to the credit, so
    // with one side filled it rests on the empty one.
    g->setCol(g->TextMatrix(2, 3).isEmpty() ? 3 : 4);
    g->setFocus();
    // Drawing was off since the start, so the user sees the finished table in one repaint.
    g->setRedraw(true);
}

// Registers a factory, so the page object is made only when the window asks for it with its tab.
void registerBalancePage() {
    dbwindowui::registerPage(dbwindow::kBalanceTablePage,
                             [](QWidget* tab) { return std::make_unique<BalanceTablePage>(tab); });
}

// Gives nullptr while the window is not loaded, and also when it has no such page, since the cast
// of a null pointer stays null; callers must test the result.
BalanceTablePage* balanceTablePage() {
    if (!ui::isLoaded<Form8001>()) return nullptr;
    return dynamic_cast<BalanceTablePage*>(ui::form<Form8001>().page(dbwindow::kBalanceTablePage));
}

} // namespace dbbooksui
