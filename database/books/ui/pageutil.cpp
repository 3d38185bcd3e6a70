/*
 * Writes, shades and searches the grids of the ledger pages, and settles the year range kept in
 * AppState. A ledger passes from fillLedgerGrid, which trims it to the grid, to shadeRows, which
 * paints its total rows in blocks through colour(). findInGrid goes the other way: it reads the
 * texts back out of the grid and leaves the matching to the ledger code. The fill style is state
 * of the grid itself, so shadeRows and findInGrid put it back to single once they have painted.
 */
#include "database/books/ui/pageutil.h"

#include "app/core/appstate.h"
#include "database/books/ledger.h"
#include "database/window/ledgeryears.h"
#include "database/window/ui/form8001.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_helpers.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

namespace dbbooksui {

QString mdbPath() { return app::state().params.g_mdbPath; }

QWidget* workingWindow() { return ui::isLoaded<Form8001>() ? &ui::form<Form8001>() : nullptr; }

namespace {

// Paints the block from column 1 of `first` to `lastCol` of `last` through the grid's selection.
// Callers set flexFillRepeat beforehand, since with the single fill style the colour reaches the
// current cell alone.
void colour(ui::FlexGrid* g, int first, int last, int lastCol, qint64 c) {
    g->setRow(first);
    g->setCol(1);
    g->setRowSel(last);
    g->setColSel(lastCol);
    g->setCellBackColor(c);
}

} // namespace

void shadeRows(ui::FlexGrid* g, const std::vector<int>& rows, int lastCol) {
    if (rows.empty()) return;
    const bool redraw = g->Redraw();
    g->setRedraw(false);
    g->setFillStyle(ui::flexFillRepeat);
    // Neighbouring rows are painted as one block: 3, 4, 5, 9 takes two calls, 3 to 5 and 9 to 9.
    // Runs are recognised only where the row numbers ascend.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        colour(g, rows[i], rows[j], lastCol, kTotalColour);
        i = j + 1;
    }
    g->setFillStyle(ui::flexFillSingle);
    g->setRedraw(redraw);
}

void fillLedgerGrid(ui::FlexGrid* g, dbbooks::LedgerGrid ledger, int cols, int currentRow) {
    // texts and shading with repainting off, the texts handed over as one block: a change per
    // cell for tens of thousands of rows costs more than the walk
    const bool redraw = g->Redraw();
    g->setRedraw(false);
    g->setRows(1);
    g->setRows(ledger.gridRows);
    const int currentCol = ledger.currentCol;
    // The grid's row count rules: with gridRows 30 at most 29 lines stay, row 0 being the heading.
    if (int(ledger.rows.size()) > ledger.gridRows - 1) ledger.rows.resize(std::size_t(std::max(0, ledger.gridRows - 1)));
    for (QStringList& cells : ledger.rows)
        if (cells.size() > cols) cells.resize(cols);
    g->setTextRows(1, 0, std::move(ledger.rows));
    shadeRows(g, ledger.shaded, cols - 1);
    g->setRedraw(redraw);
    if (g->Rows() > currentRow) {
        g->setCol(1);
        g->setRow(currentRow);
        g->setCol(currentCol);
    }
}

void findInGrid(ui::FlexGrid* g, const QString& text, int lastCol) {
    if (text.isEmpty()) return;
    g->setFocus();
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(std::max(0, g->Rows() - 1)));
    for (int r = 1; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c <= lastCol && c < g->Cols(); ++c) cells << g->TextMatrix(r, c);
        rows.push_back(cells);
    }
    // Index 0 of `rows` is grid row 1; a result of 0 means no hit, as row 0 is the heading.
    const int hit = dbbooks::findInLedger(rows, g->Rows(), g->Row(), text, lastCol);
    if (!hit) {
        ui::MsgBox(QStringLiteral("未找到内容"), ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    g->setRow(hit);
    g->setCol(3);
    g->setTopRow(dbbooks::findTopRow(hit));
    g->setRedraw(false);
    g->setFillStyle(ui::flexFillRepeat);
    colour(g, hit, hit, g->Cols() - g->FixedCols(), kFoundColour);
    g->setFillStyle(ui::flexFillSingle);
    g->setRedraw(true);
    g->setRow(hit);
    g->setCol(1);
}

void settleYearRange(QLabel* label) {
    app::AppState& as = app::state();
    auto& l = as.ledger;
    if (l.g_ledgerStartYear >= 1 && l.g_ledgerEndYear >= 1) {
        label->setText(dbwindow::yearLabelText({l.g_ledgerStartYear, l.g_ledgerEndYear}));
        return;
    }
    const std::optional<dbwindow::YearRange> years = onAccountSet([&] { return dbwindow::voucherYears(mdbPath()); });
    if (!years) {
        const int y = QDate::currentDate().year();
        as.link.g_lastVoucherYear = as.link.g_firstVoucherYear = l.g_ledgerStartYear = l.g_ledgerEndYear = y;
        label->setText(QStringLiteral("年度： ") + QString::number(y));
        return;
    }
    // Vouchers from 2019 to 2023 set the voucher years to 2019 and 2023 but the ledger range to
    // 2023 alone, shown as 2023-2023.
    as.link.g_lastVoucherYear = years->end;
    as.link.g_firstVoucherYear = years->start;
    l.g_ledgerStartYear = l.g_ledgerEndYear = years->end;
    // the two-year form, though both years are one
    label->setText(QStringLiteral("年度： %1-%1").arg(years->end));
}

} // namespace dbbooksui
