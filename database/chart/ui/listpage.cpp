/*
 * Fills, searches and rebuilds the grids of the list pages, and gives their database steps one way
 * of reporting failure. A refresh raises g_refreshingGrid, which keepGrid reads, so a page's build
 * routine fills its grid again instead of keeping it. gridFilled and findInListGrid count on the
 * layout fillListGrid leaves: n data rows from row 1, then two blank ones.
 */
#include "database/chart/ui/listpage.h"

#include "app/core/appstate.h"
#include "database/store/schema.h"
#include "database/store/ui/hooks.h"
#include "database/window/ui/form8001.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/flexgrid.h"

#include <QFileInfo>

namespace dbchartui {

// A list of n rows gives n + 3 grid rows, so row 3 holds data only from n = 3. A list of one or
// two rows counts as unfilled, and keepGrid answers false for it.
bool gridFilled(const ui::FlexGrid* grid) { return grid->Rows() > 3 && !grid->TextMatrix(3, 2).isEmpty(); }

bool keepGrid(const ui::FlexGrid* grid) { return app::state().flags.g_refreshingGrid != -1 && gridFilled(grid); }

void fillListGrid(ui::FlexGrid* grid, const ListPageSpec& spec, const std::vector<dbchart::ListRow>& rows) {
    const int n = int(rows.size());
    grid->setRedraw(false);
    grid->setRows(1);
    grid->setFormatString(spec.format);
    const int cols = grid->Cols();
    for (int c = 0; c < cols && c < int(spec.widths.size()); ++c) grid->setColWidth(c, spec.widths[size_t(c)]);
    grid->setRowHeight(0, 560);
    grid->setFillStyle(ui::flexFillSingle);
    grid->setRow(0);
    for (int c = 1; c < cols; ++c) {
        grid->setCol(c);
        grid->setCellAlignment(ui::flexAlignCenterCenter);
    }
    grid->setRows(n + 3);
    for (int i = 0; i < n; ++i) {
        const dbchart::ListRow& r = rows[size_t(i)];
        grid->setTextMatrix(i + 1, 0, QString::number(i + 1));
        for (int c = 1; c < cols && c - 1 < r.cells.size(); ++c) grid->setTextMatrix(i + 1, c, r.cells[c - 1]);
    }
    if (spec.coloured && n > 0) {
        // The repeat style spreads the colour over the selected range, here column 1 to the last.
        // It must go back to single afterwards, or later cell settings would spread too.
        grid->setFillStyle(ui::flexFillRepeat);
        for (int i = 0; i < n; ++i) {
            const dbchart::RowClass k = rows[size_t(i)].rowClass;
            if (k != dbchart::RowClass::Level1 && k != dbchart::RowClass::Parent) continue;
            grid->setRow(i + 1);
            grid->setCol(1);
            grid->setRowSel(i + 1);
            grid->setColSel(cols - 1);
            grid->setCellBackColor(k == dbchart::RowClass::Level1 ? kLevel1Colour : kParentColour);
        }
        grid->setFillStyle(ui::flexFillSingle);
    }
    grid->setRow(n + 1);
    grid->setCol(1);
    grid->setTopRow(1);
    grid->setRedraw(true);
}

void findInListGrid(ui::FlexGrid* grid, const ListPageSpec& spec, const QString& text) {
    if (text.isEmpty()) return;
    const int last = grid->Rows() - 3;
    grid->setFocus();
    const int hit = dbchart::findRow([grid](int r, int c) { return grid->TextMatrix(r, c); }, grid->Row(), last,
                                     spec.findFirstCol, spec.findLastCol, text);
    // Row 0 is the header, so 0 can stand for no hit.
    if (hit == 0) {
        ui::MsgBox(dbchart::kNotFound, ui::vbOKOnly | ui::vbSystemModal);
        return;
    }
    grid->setRow(hit);
    grid->setTopRow(dbchart::findTopRow(hit));
    grid->setRedraw(false);
    grid->setCol(1);
    grid->setRowSel(hit);
    grid->setColSel(grid->Cols() - 1);
    grid->setFillStyle(ui::flexFillRepeat);
    grid->setCellBackColor(kFoundColour);
    grid->setFillStyle(ui::flexFillSingle);
    grid->setRedraw(true);
    grid->setRow(hit);
    grid->setCol(spec.findCurrentCol);
}

void refreshListGrid(ui::FlexGrid* grid, const std::function<void()>& build) {
    auto& flag = app::state().flags.g_refreshingGrid;
    // Read before the build, because fillListGrid scrolls back to row 1.
    const int top = grid->TopRow();
    flag = -1;
    // Lowers the flag also when build throws; left at -1, it would make keepGrid refuse every
    // filled grid from then on.
    struct Reset {
        std::int32_t& f;
        ~Reset() { f = 0; }
    } reset{flag};
    build();
    flag = 0;
    if (top < grid->Rows()) grid->setTopRow(top);
    grid->viewport()->update();
    if (ui::isLoaded<Form8001>()) ui::form<Form8001>().update();
}

void onAccountSet(const QString& what, const std::function<void(const QString&)>& step) {
    const QString path = dbstoreui::accountSetPath();
    try {
        step(path);
    } catch (const db::Error& e) {
        // Only db::Error becomes a command stop; other exceptions pass through unchanged.
        throw ui::CommandStop(QStringLiteral("账套文件“%1”：%2失败。\n%3").arg(QFileInfo(path).fileName(), what, e.message()));
    }
}

void withAccountSet(const QString& what, const std::function<void(db::Connection&)>& step) {
    onAccountSet(what, [&](const QString& path) {
        // Opened inside the step, so a db::Error from opening is reported like one from a query.
        db::Connection conn(path, store::accountSetRequirements());
        step(conn);
    });
}

} // namespace dbchartui
