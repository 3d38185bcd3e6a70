/*
 * Builds and serves the grid, headings and buttons that statement pages share. The constructor
 * makes the grid, and a derived page then adds labels and buttons, places them and colours its
 * bands through the protected steps. Those steps work through the grid's current cell and
 * selection, so each one moves what the one before left. The free functions read the grid's texts
 * and set the report period in the program state before a refresh.
 */
#include "accounting/period.h"
#include "database/statements/ui/statementpage.h"

#include "app/core/appstate.h"
#include "app/core/hooks.h"
#include "database/statements/pagecommands.h"
#include "database/store/ui/hooks.h"
#include "database/window/pages.h"
#include "database/window/ui/controls.h"
#include "database/window/ui/form8001.h"
#include "database/window/ui/window.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"

#include <QLabel>

namespace dbstatementsui {

namespace {

// Red sits in the lowest byte: FF is 255, DE is 222 and AD is 173, reading from right to left.
constexpr qint64 kBandColour = 0xADDEFF;   // RGB(255, 222, 173)

} // namespace

// Only the grid exists after this. The label pointers stay null until makeHeadings runs, and
// placeHeadings needs all three of them.
StatementPage::StatementPage(QWidget* tabPage, const QString& pageName, const QString& gridName, int rows, int columns,
                             int fixedRows)
    : tab(tabPage) {
    setObjectName(pageName);
    grid = new ui::FlexGrid(tab);
    grid->setObjectName(gridName);
    grid->setRows(rows);
    grid->setCols(columns);
    grid->setFixedRows(fixedRows);
    grid->setFixedCols(1);
    grid->setRowHeightMin(dbstatements::kDesignedRowHeight);
    grid->setWheelPaging(true);
    grid->onMouseMove = [](int, int, double, double) { dbwindowui::hideNavigationPages(); };
    ui::placeTwips(grid, kGridLeft, kGridTop, 14000, 8000);
}

// The grid belongs to the tab as its Qt parent, not to this object, so the tab must not be
// destroyed before the page.
StatementPage::~StatementPage() { grid->onMouseMove = nullptr; }

QLabel* StatementPage::label(const QString& text, const QString& name, double left, double top, double width) {
    auto* l = new QLabel(text, tab);
    l->setObjectName(name);
    ui::placeTwips(l, left, top, width, 255);
    return l;
}

dbwindowui::EventLabel* StatementPage::eventLabel(const QString& text, const QString& name, double left, double width) {
    auto* l = new dbwindowui::EventLabel(tab);
    l->setObjectName(name);
    l->setText(text);
    l->setCursor(Qt::PointingHandCursor);
    ui::placeTwips(l, left, kHeadingTop, width, 255);
    l->onMouseMove = [] { dbwindowui::hideNavigationPages(); };
    return l;
}

void StatementPage::makeHeadings(const QString& title, const QString& titleName, const QString& formCode,
                                 const QString& formName, const QString& amountUnit, const QString& amountUnitName) {
    titleLabel = label(title, titleName, 0, 0, 2400);
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    titleLabel->setFont(font);
    // label() gives a height of 255 twips; the larger title font gets 400. The zero positions are
    // provisional until placeHeadings.
    ui::placeTwips(titleLabel, 0, 0, 2400, 400);
    formLabel = label(formCode, formName, 0, 0, 1500);
    amountUnitLabel = label(amountUnit, amountUnitName, 0, 0, 1500);
}

QPushButton* StatementPage::makeButton(const char* caption, const QString& name, double top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), tab);
    b->setObjectName(name);
    ui::placeTwips(b, 120, top, 800, 400);
    return b;
}

void StatementPage::fitGridToTab() {
    const double tabHeight = ui::toTwips(tab->height()), tabWidth = ui::toTwips(tab->width());
    // A tab smaller than the grid's offset gives size 0 instead of a negative one: a width of 1000
    // twips minus 1080 would be -80.
    ui::placeTwips(grid, kGridLeft, kGridTop, std::max(0.0, tabWidth - kGridLeft), std::max(0.0, tabHeight - kGridTop));
}

void StatementPage::placeHeadings(double titleLeft, double amountUnitLeft, double formLeft) {
    // Left offsets count from the grid's edge, so 500 lands at 1580. The title's top is 1200 - 660
    // = 540 and the form code's is 960 - 300 = 660.
    dbwindowui::setLeft(titleLabel, kGridLeft + titleLeft);
    dbwindowui::setTop(titleLabel, kGridTop - 660);
    dbwindowui::setLeft(amountUnitLabel, kGridLeft + amountUnitLeft);
    dbwindowui::setTop(amountUnitLabel, kHeadingTop);
    dbwindowui::setLeft(formLabel, kGridLeft + formLeft);
    dbwindowui::setTop(formLabel, kHeadingTop - 300);
}

void StatementPage::centreHeadings(int fixedRows, int columns) {
    // Starts at column 1, leaving the fixed column's alignment alone. The current cell moves along
    // with the loop, so a page that wants a certain cell current calls selectCell afterwards.
    for (int r = 0; r < fixedRows; ++r)
        for (int c = 1; c < columns; ++c) {
            grid->setRow(r);
            grid->setCol(c);
            grid->setCellAlignment(ui::flexAlignCenterCenter);
        }
}

void StatementPage::paintBand(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    grid->setRow(firstRow);
    grid->setCol(firstColumn);
    grid->setRowSel(lastRow);
    grid->setColSel(lastColumn);
    // The band remains the selection after it is coloured; selectCell reduces it to one cell.
    grid->setCellBackColor(kBandColour);
}

void StatementPage::selectCell(int row, int column) {
    grid->setRow(row);
    grid->setCol(column);
    grid->setRowSel(row);
    grid->setColSel(column);
}

dbstatements::CellTable StatementPage::cellTexts() const { return gridTexts(*grid); }

void StatementPage::rowHeightUp() { grid->setRowHeightMin(dbstatements::rowHeightUp(grid->RowHeightMin())); }

void StatementPage::rowHeightDown() { grid->setRowHeightMin(dbstatements::rowHeightDown(grid->RowHeightMin())); }

void StatementPage::askReportPeriod() {
    dropLedgerHints();
    dbwindowui::showReportPeriodDialog();
}

void StatementPage::showExported(sheet::Workbook* wb) {
    // Exports return nullptr when they stop, so a null workbook is an ordinary case here and shows
    // nothing.
    if (wb && app::hooks().showWorkbookWindow) app::hooks().showWorkbookWindow(wb);
}

dbstatements::CellTable gridTexts(const ui::FlexGrid& grid) {
    dbstatements::CellTable t;
    // Fixed rows and columns are included, so an entry [r][c] has the same position as in the
    // grid.
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.Cols(); ++c) row << grid.TextMatrix(r, c);
        t.push_back(row);
    }
    return t;
}

void setRefreshPeriod(const QString& periodLabel) {
    dropLedgerHints();
    // The reload comes before the last voucher's year and month and the quarter are read from the
    // state below.
    dbstoreui::loadSettings();
    auto& as = app::state();
    const accounting::YearMonth m = accounting::readPeriodLabel(accounting::PeriodLabel::Date, periodLabel,
                                                                {as.link.g_lastVoucherYear, as.link.g_lastVoucherMonth});
    // The quarter passed in is the one chosen earlier; it must be read here, before the last
    // assignment replaces it.
    const dbstatements::RefreshSpan span = dbstatements::refreshSpan(m.month, as.period.g_reportQuarter);
    as.period.g_reportYear = m.year;
    as.period.g_reportStartMonth = span.startMonth;
    as.period.g_reportEndMonth = span.endMonth;
    as.period.g_reportQuarter = std::int16_t(span.quarter);
}

void dropLedgerHints() {
    // Does nothing unless the window is loaded, has a ledger page with a hint grid, and that
    // grid's tooltip has text.
    if (!ui::isLoaded<Form8001>()) return;
    auto& w = ui::form<Form8001>();
    if (dbwindowui::WorkingPage* ledger = w.page(dbwindow::kLedgerPage))
        if (ui::FlexGrid* g = ledger->hintGrid(); g && !g->toolTip().isEmpty()) w.quxiaotishi();
}

} // namespace dbstatementsui
