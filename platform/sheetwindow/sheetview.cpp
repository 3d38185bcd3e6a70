/*
 * Shows one worksheet as an editable grid, with up to three overlay panes for frozen rows, frozen
 * columns and their corner. Keys, mouse and menus end in calls on the model or the sheet, and the
 * model's signals come back as layout passes that copy widths, heights, hidden lines and merges
 * from the sheet into grid and panes. The selection travels both ways; writingSelection_,
 * applying_ and stepping_ mark changes the view makes itself, so its handlers do not take them for
 * the user's. View indexes count from 0, sheet rows and columns from 1. setSheetModel comes first,
 * since most work needs a model.
 */
#include "platform/sheetwindow/sheetview.h"

#include "platform/sheetwindow/outline.h"
#include "platform/sheetwindow/sheetdelegate.h"
#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sys/shell.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <utility>

namespace sheetwindow {

using namespace sheet;

// A pane over the grid that shows frozen rows or columns. It shares the grid's model and
// selection but has a delegate of its own (so that it only hears about its own editors),
// never scrolls to the current cell, and hands wheel turns to the grid.
class FrozenPane : public QTableView {
public:
    // The pane is a child of the grid, and its delegate reports to the grid: after an edit here
    // the grid moves the current cell and takes the focus back, so Enter and Tab behave the same
    // wherever the editor was opened.
    FrozenPane(SheetView* owner, bool pinRows, bool pinCols)
        : QTableView(owner), owner_(owner), pinRows_(pinRows), pinCols_(pinCols) {
        delegate_ = new SheetDelegate(this);
        delegate_->showGridLines = owner->delegate_->showGridLines;
        setItemDelegate(delegate_);
        connect(delegate_, &SheetDelegate::moveAfterEdit, owner, [owner](int dr, int dc) {
            owner->step(dr, dc);
            owner->setFocus();
        });
        connect(delegate_, &SheetDelegate::editorCreated, owner, &SheetView::editorStarted);
    }
    void scrollTo(const QModelIndex&, ScrollHint) override {}
    // Edits here what the grid decided to edit (the cell lies under this pane).
    bool editHere(const QModelIndex& i, EditTrigger trigger, QEvent* event) {
        // The delegate is told before the call because QTableView::edit creates the editor inside
        // it. If no editor opens, the setting is taken back below so that it cannot affect a later
        // edit.
        delegate_->setStartEmpty(trigger == AnyKeyPressed);
        // Marks the call as coming from the grid. QTableView::edit with arguments is also what
        // this class overrides, and without the mark edit() would send a double click back to the
        // grid, which would forward it here again.
        forwarding_ = true;
        const bool ok = QTableView::edit(i, trigger, event);
        forwarding_ = false;
        if (!ok) delegate_->setStartEmpty(false);
        else if (trigger != AnyKeyPressed) delegate_->cursorToEnd();
        return ok;
    }
    // The pinned direction stays at its start; the other follows the grid.
    void follow() {
        // The grid's scroll value is used directly, which works because showPanes gives the pane
        // the same scroll modes and applySheetLayout the same row and column sizes.
        if (pinRows_) verticalScrollBar()->setValue(0);
        else verticalScrollBar()->setValue(owner_->verticalScrollBar()->value());
        if (pinCols_) horizontalScrollBar()->setValue(0);
        else horizontalScrollBar()->setValue(owner_->horizontalScrollBar()->value());
    }

protected:
    // Edits started in the pane itself are refused, except a double click, which goes to the grid.
    // The grid checks that the cell may be edited and then returns through editHere, this time
    // with forwarding_ set.
    bool edit(const QModelIndex& i, EditTrigger trigger, QEvent* event) override {
        if (forwarding_) return QTableView::edit(i, trigger, event);
        // a double click here goes through the grid's checks
        if (trigger == DoubleClicked) {
            // The cell becomes current first, so that the step after the edit starts from the
            // edited cell.
            owner_->setCurrentIndex(i);
            return owner_->edit(i, trigger, event);
        }
        return false;
    }
    // The grid scrolls and its scroll bar signals then move the panes through follow(); a pane
    // that scrolled by itself would drift away from the grid.
    void wheelEvent(QWheelEvent* e) override { QCoreApplication::sendEvent(owner_->viewport(), e); }
    // Qt recomputes the scroll bar ranges here, which can change their values, so the position is
    // taken from the grid again afterwards.
    void updateGeometries() override {
        QTableView::updateGeometries();
        follow();
    }

private:
    SheetView* owner_;
    SheetDelegate* delegate_ = nullptr;
    bool pinRows_, pinCols_;
    // True only while editHere runs the base class's edit.
    bool forwarding_ = false;
};

SheetView::SheetView(QWidget* parent) : QTableView(parent) {
    delegate_ = new SheetDelegate(this);
    setItemDelegate(delegate_);
    sweep_ = new QTimer(this);
    sweep_->setSingleShot(true);
    // A single shot with no delay runs one slice when control returns to the event loop. sweepStep
    // starts the timer again for the next slice, so input and painting get their turn in between.
    sweep_->setInterval(0);
    connect(sweep_, &QTimer::timeout, this, &SheetView::sweepStep);
    setShowGrid(false);              // the delegate draws grid lines under the borders
    setWordWrap(false);
    // The panes copy these triggers in showPanes, so a change made here reaches them when they are
    // next built.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setSelectionMode(ContiguousSelection);
    // Qt's own Tab handling is off because event() and keyPressEvent() turn Tab into step(), which
    // also remembers where a run of Tabs began.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(true);
    // Qt's style-dependent minimum would otherwise widen very narrow columns and rows beyond the
    // size the sheet gives them.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(verticalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { headerMenu(Qt::Vertical, p); });
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { headerMenu(Qt::Horizontal, p); });
    // the delegate shades selected cells itself; the style's solid highlight would hide them
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    // This signal also fires for sizes set by the layout passes. onSectionResized ignores those
    // through applying_; otherwise laying out a sheet would write pixel-rounded sizes back into
    // it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int n) { onSectionResized(Qt::Horizontal, i, n); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int n) { onSectionResized(Qt::Vertical, i, n); });
    connect(delegate_, &SheetDelegate::moveAfterEdit, this, [this](int dr, int dc) {
        step(dr, dc);
        setFocus();
    });
    connect(delegate_, &SheetDelegate::editorCreated, this, &SheetView::editorStarted);
}

// The grid comes first and is always there; the pane entries are null when that direction is not
// frozen, so callers must skip nulls.
std::array<QTableView*, 4> SheetView::allViews() { return {this, top_, left_, corner_}; }

QTableView* SheetView::frozenRowsPane() const { return top_; }
QTableView* SheetView::frozenColumnsPane() const { return left_; }
QTableView* SheetView::frozenCornerPane() const { return corner_; }

SheetView::~SheetView() = default;

Worksheet* SheetView::sheet() const { return model_ ? model_->sheet() : nullptr; }

// Switches the grid to another sheet's model, or to none. State tied to the old sheet (panes, row
// sweep, Tab run, merges, frozen counts) is dropped before the new layout is built, and the
// sheet's stored selection is shown last, when the grid has its sizes.
void SheetView::setSheetModel(SheetTableModel* m) {
    // Without this the old model would go on driving the layout of a view that now shows another
    // sheet.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = m;
    // the view's own reset of its current cell must not overwrite the sheet's selection
    writingSelection_ = true;
    setModel(m);
    writingSelection_ = false;
    delete top_; delete left_; delete corner_;
    top_ = left_ = corner_ = nullptr;
    sweepNext_ = 0;
    sweep_->stop();
    tabStartCol_ = -1;
    if (!m) return;
    // Slots run in the order they are connected, so the layout is already up to date when
    // cellsEdited reaches its listeners.
    connect(m, &SheetTableModel::structureChanged, this, &SheetView::applySheetLayout);
    connect(m, &SheetTableModel::rowsEdited, this, &SheetView::applyRowLayout);
    connect(m, &SheetTableModel::rowsEdited, this, &SheetView::cellsEdited);
    connect(m, &SheetTableModel::structureChanged, this, &SheetView::cellsEdited);
    // another sheet starts from its top-left corner, not where the last one was scrolled to
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    spans_.clear();
    spanRows_ = spanCols_ = 0;
    frozen_ = {};
    showPanes(m->sheet()->frozenRows(), m->sheet()->frozenColumns());
    applySheetLayout();
    // Set before showSheetSelection, which uses it up when the view is visible. Otherwise it stays
    // set until the first show event has scrolled.
    freshSheet_ = true;
    showSheetSelection();
}

void SheetView::showFromTheLeft() {
    // A sheet just shown starts at its first column, and at its title when its active cell
    // lies on the first screen: a command that leaves the cell far to the right (J3 beside a
    // statement, W1 of a new 凭证表) still shows the sheet from its left edge.
    horizontalScrollBar()->setValue(0);
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return;
    // The old position is kept because the row can only be measured with the grid scrolled to the
    // top.
    const int v = verticalScrollBar()->value();
    verticalScrollBar()->setValue(0);
    // Only the row's vertical place matters here. The column is the first one after the frozen
    // ones, kept within the grid when every column is frozen.
    const QRect at = visualRect(model_->index(cur.row(), std::min(frozen_.cols, model_->columnCount() - 1)));
    // In a viewport 600 pixels high, a row ending at 580 leaves the sheet at its top, while one
    // ending at 900 puts the earlier scroll position back.
    if (at.bottom() >= viewport()->height()) verticalScrollBar()->setValue(v);
}

// Copies default sizes, hidden columns and column widths from the sheet to one view. It needs
// applying_ set, since each change to the grid raises sectionResized. Values are compared first,
// so an unchanged column costs no relayout.
void SheetView::applyColumnsTo(QTableView* v) {
    Worksheet* ws = sheet();
    const int cols = model_->columnCount();
    QHeaderView* hh = v->horizontalHeader();
    QHeaderView* vh = v->verticalHeader();
    hh->setMinimumSectionSize(0);
    vh->setMinimumSectionSize(0);
    const int defW = columnPixels(ws->StandardWidth()), defH = rowPixels(ws->StandardHeight());
    if (hh->defaultSectionSize() != defW) hh->setDefaultSectionSize(defW);
    if (vh->defaultSectionSize() != defH) vh->setDefaultSectionSize(defH);
    for (int c = 0; c < cols; ++c) {
        const bool hide = columnHidden(ws, c + 1);
        if (v->isColumnHidden(c) != hide) v->setColumnHidden(c, hide);
        const int w = columnPixels(columnWidthChars(ws, c + 1));
        if (!hide && v->columnWidth(c) != w) v->setColumnWidth(c, w);
    }
}

// Sizes the rows from first to last, both counted from 1 and both included. The range is cut to
// the rows the grid has, so callers may pass an end that lies beyond it. A row the sheet holds no
// record for is passed on as null and gets its height from RowHeights.
void SheetView::layoutRows(int first, int last) {
    const Worksheet* ws = sheet();
    RowHeights heights(ws);
    last = std::min(last, model_->rowCount());
    for (int r = std::max(1, first); r <= last; ++r) {
        const Row* row = ws->cells.row(r);
        // One number carries both facts: -1 hides the row, anything from 0 up is its height in
        // pixels.
        setRowShape(r, row && row->hidden ? -1 : rowPixels(heights.points(row)));
    }
}

// Gives one row, counted from 1, the same shape in each view that shows it. With two frozen rows,
// row 2 is set in the grid and the existing panes, row 3 only in the grid and the frozen-column
// pane. If they differed, the rows of a pane would no longer line up with the grid.
void SheetView::setRowShape(int r, int shape) {
    const bool hide = shape < 0;
    // the frozen-row panes show only their rows; the frozen-column pane scrolls with the grid
    const std::array<QTableView*, 4> views{this, left_, r <= frozen_.rows ? top_ : nullptr,
                                           r <= frozen_.rows ? corner_ : nullptr};
    for (QTableView* v : views) {
        if (!v) continue;
        if (v->isRowHidden(r - 1) != hide) v->setRowHidden(r - 1, hide);
        if (!hide && v->rowHeight(r - 1) != shape) v->setRowHeight(r - 1, shape);
    }
}

void SheetView::applySpans(bool force) {
    Worksheet* ws = sheet();
    const int rows = model_->rowCount(), cols = model_->columnCount();
    // Rebuilding spans is skipped while merges and grid size are unchanged. The size counts
    // because spans are cut to the grid: a merge over rows 3 to 500 in a grid of 200 rows spans
    // 198 rows, and must be set again when the grid grows.
    if (!force && rows == spanRows_ && cols == spanCols_ && sameAreas(ws->merges, spans_)) return;
    spans_ = ws->merges;
    spanRows_ = rows;
    spanCols_ = cols;
    for (QTableView* v : allViews()) {
        if (!v) continue;
        v->clearSpans();
        for (const Area& a : spans_)
            if (a.r1 <= rows && a.c1 <= cols)
                v->setSpan(a.r1 - 1, a.c1 - 1, std::min(a.r2, rows) - a.r1 + 1, std::min(a.c2, cols) - a.c1 + 1);
    }
}

// Brings grid and panes into line with the sheet: columns, merges, then rows. A grid of up to
// kSyncRows rows is done at once. A larger one gets its frozen rows and the rows on screen now,
// and sweepStep does the rest in slices.
void SheetView::applySheetLayout() {
    if (!model_) return;
    // Keeps onSectionResized from writing the sizes set below back to the sheet.
    applying_ = true;
    const int rows = model_->rowCount();
    std::vector<QTableView*> views;
    for (QTableView* v : allViews())
        if (v) views.push_back(v);
    // many rows resized at once: the headers repaint once at the end, not per row
    for (QTableView* v : views) { v->verticalHeader()->setUpdatesEnabled(false); applyColumnsTo(v); }
    applySpans(false);
    if (rows <= kSyncRows) {
        layoutRows(1, rows);
        sweepNext_ = 0;
        sweep_->stop();
    } else {
        // The frozen rows come first because they stay on screen wherever the grid is scrolled,
        // and because layoutOverlays sizes the panes from their heights.
        layoutRows(1, frozen_.rows);
        // the rows on screen; sizes read may bring more rows into view
        int from = std::max(0, rowAt(0)) + 1, to = 0;
        for (int round = 0; round < 4; ++round) {
            // Suppose from is 1 and the last visible index is 29: rows 1 to 61 are laid out. If
            // they shrink and index 80 is now visible, the next round does 62 to 82. A round that
            // reaches nothing new ends the loop, and four rounds are the limit. rowAt gives -1
            // below the last row, and the 60 rows then decide.
            const int bottom = rowAt(std::max(0, viewport()->height() - 1));
            // a screenful at least, also while the grid has no size yet
            const int last = std::max(bottom + 2, from + 60);
            if (last <= to) break;
            layoutRows(std::max(from, to + 1), last);
            to = last;
        }
        // The sweep starts at row 1 rather than after the rows just done, as those on screen may
        // lie in the middle. Rows that already have their size cost only a comparison.
        sweepNext_ = 1;
        sweep_->start();
    }
    for (QTableView* v : views) v->verticalHeader()->setUpdatesEnabled(true);
    applying_ = false;
    layoutOverlays();
    viewport()->update();
}

// Lays out the next kSweepSlice rows and arms the timer again until the grid's end. sweepNext_ is
// the next row, counted from 1, and 0 when no sweep is under way. The row count is read anew in
// each slice, so rows added meanwhile are covered too.
void SheetView::sweepStep() {
    if (!model_ || sweepNext_ <= 0) { sweepNext_ = 0; return; }
    applying_ = true;
    const int last = std::min(model_->rowCount(), sweepNext_ + kSweepSlice - 1);
    for (QTableView* v : allViews())
        if (v) v->verticalHeader()->setUpdatesEnabled(false);
    layoutRows(sweepNext_, last);
    for (QTableView* v : allViews())
        if (v) v->verticalHeader()->setUpdatesEnabled(true);
    applying_ = false;
    sweepNext_ = last + 1;
    if (sweepNext_ > model_->rowCount()) {
        sweepNext_ = 0;
        // The panes are placed once more at the end of the sweep, when the row sizes are final.
        layoutOverlays();
    } else {
        sweep_->start();
    }
}

// Lays out only the edited rows. The panes need placing again only when a frozen row is among
// them, because only those heights decide how tall the panes are.
void SheetView::applyRowLayout(int first, int last) {
    if (!model_) return;
    applying_ = true;
    layoutRows(first, last);
    applying_ = false;
    if (first <= frozen_.rows) layoutOverlays();
}

// Stores a size the user dragged in a header. A size of 0 is ignored: Qt reports it when a line is
// hidden, and writing it would lose the line's real size.
void SheetView::onSectionResized(Qt::Orientation o, int logical, int newSize) {
    if (applying_ || !model_ || newSize <= 0) return;
    Worksheet* ws = sheet();
    // Asked before the sheet is changed, so that refreshEdited learns how things stood before this
    // edit.
    const bool upToDate = model_->upToDate();
    try {
        // Pixels to characters: 75 pixels give (75 - 5) / 7 = 10. Below 5 pixels the result would
        // be negative and is held at 0. Row heights go from pixels to points, so 24 pixels become
        // 18.
        if (o == Qt::Horizontal) ws->Columns(logical + 1).setColumnWidth(std::max(0.0, (newSize - 5) / 7.0));
        else ws->Rows(logical + 1).setRowHeight(newSize * 72.0 / 96.0);
    } catch (const SheetError&) {
        // The refresh below runs in this case too, because the header already shows the dragged
        // size although the sheet refused it.
        ui::MsgBox(protectedCellMessage(), ui::vbExclamation);
    }
    if (o == Qt::Vertical) {
        // A height touches one row, so only that row is refreshed; a width needs the full refresh.
        model_->refreshEdited({logical + 1, 1, logical + 1, 1}, upToDate);
    } else {
        // the panes show the new width too
        model_->refresh();
    }
    layoutOverlays();
}

// The sheet is changed first and the panes are built from what it then reports, so a refusal
// leaves the view as it was.
void SheetView::setFrozen(int rows, int cols) {
    if (!model_) return;
    try {
        sheet()->freezePanes(std::max(0, rows), std::max(0, cols));
    } catch (const SheetError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation);
        return;
    }
    showPanes(sheet()->frozenRows(), sheet()->frozenColumns());
}

// For freezes made on the sheet by other code. Nothing happens when the counts agree, because
// showPanes throws the panes away, and any editor open in them with it.
void SheetView::followSheetPanes() {
    Worksheet* ws = sheet();
    if (ws && (ws->frozenRows() != frozen_.rows || ws->frozenColumns() != frozen_.cols))
        showPanes(ws->frozenRows(), ws->frozenColumns());
}

// Rebuilds the panes from scratch: top for rows only, left for columns only, corner when both are
// frozen. Old panes are deleted and their pointers cleared before anything else runs, since the
// layout code visits whatever allViews() returns.
void SheetView::showPanes(int rows, int cols) {
    frozen_ = {};
    frozen_.rows = std::max(0, rows);
    frozen_.cols = std::max(0, cols);
    delete top_; delete left_; delete corner_;
    top_ = left_ = corner_ = nullptr;
    if (!model_) return;
    auto make = [this](bool pinRows, bool pinCols) {
        // the rows pane shows row numbers, the columns pane column letters
        auto* v = new FrozenPane(this, pinRows, pinCols);
        v->setModel(model_);
        // Set after setModel, which installs a selection model of its own. Sharing the grid's
        // makes a click in a pane select in the grid and the other panes as well.
        v->setSelectionModel(selectionModel());
        v->setShowGrid(false);
        v->setFocusPolicy(Qt::ClickFocus);
        // Clicking a pane leaves the keyboard focus with the grid, so keys keep going through the
        // grid's keyPressEvent.
        v->setFocusProxy(this);
        v->setAutoScroll(false);
        v->setWordWrap(false);
        v->setFrameStyle(QFrame::NoFrame);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setHorizontalScrollMode(horizontalScrollMode());
        v->setVerticalScrollMode(verticalScrollMode());
        v->setEditTriggers(editTriggers());
        v->setSelectionMode(selectionMode());
        v->setPalette(palette());
        v->horizontalHeader()->setVisible(pinCols && !pinRows);
        v->verticalHeader()->setVisible(pinRows && !pinCols);
        // Fixed only stops dragging in a pane's header, where nothing would write the size to the
        // sheet. The layout passes can still set sizes.
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->horizontalHeader()->setMinimumSectionSize(0);
        v->verticalHeader()->setMinimumSectionSize(0);
        v->horizontalHeader()->setHighlightSections(true);
        v->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        v->setCornerButtonEnabled(false);
        v->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        v->show();
        return v;
    };
    if (frozen_.rows > 0) top_ = make(true, false);
    if (frozen_.cols > 0) left_ = make(false, true);
    if (frozen_.rows > 0 && frozen_.cols > 0) corner_ = make(true, true);
    for (FrozenPane* p : {top_, left_, corner_}) {
        if (!p) continue;
        // The connections end with the pane, so rebuilding the panes leaves none behind.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, p, &FrozenPane::follow);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, p, &FrozenPane::follow);
    }
    spanRows_ = -1;   // the new panes need the merges too
    applySheetLayout();
}

// Height of the frozen rows in pixels, with hidden rows counting 0: three rows of 20 with one
// hidden give 40. A freeze reaching past the grid's last row is counted only as far as the grid
// goes.
int SheetView::frozenHeight() const {
    int h = 0;
    for (int r = 0; r < frozen_.rows && model_ && r < model_->rowCount(); ++r) h += isRowHidden(r) ? 0 : rowHeight(r);
    return h;
}

int SheetView::frozenWidth() const {
    int w = 0;
    for (int c = 0; c < frozen_.cols && model_ && c < model_->columnCount(); ++c) w += isColumnHidden(c) ? 0 : columnWidth(c);
    return w;
}

// Places the panes over the grid's viewport and headers. It runs whenever the geometry or the
// frozen sizes may have changed, and calling it again does no harm.
void SheetView::layoutOverlays() {
    if (!model_ || (!top_ && !left_ && !corner_)) return;
    // placed from where the headers and the viewport lie, which is right before the first
    // show too (isVisible() is still false then)
    const QRect vp = viewport()->geometry();
    const bool vhOn = !verticalHeader()->isHidden(), hhOn = !horizontalHeader()->isHidden();
    const int vhw = vhOn ? verticalHeader()->width() : 0;
    const int hhh = hhOn ? horizontalHeader()->height() : 0;
    // Frozen lines that need more room than the viewport has are cut at its edge, so a pane never
    // covers the scroll bars.
    const int rowsH = std::min(frozenHeight(), vp.height()), colsW = std::min(frozenWidth(), vp.width());
    if (top_) {
        top_->verticalHeader()->setVisible(vhOn);
        if (vhOn) top_->verticalHeader()->setFixedWidth(vhw);
        // The pane starts further left by the width of the row header, so its own row numbers
        // cover the grid's. With the viewport at (40, 22), 800 wide, and 60 pixels of frozen rows,
        // it lies at (0, 22) and is 840 by 60. The left pane does the same upwards over the column
        // letters.
        top_->setGeometry(vp.left() - vhw, vp.top(), vhw + vp.width(), rowsH);
        top_->follow();
        top_->raise();
    }
    if (left_) {
        left_->horizontalHeader()->setVisible(hhOn);
        if (hhOn) left_->horizontalHeader()->setFixedHeight(hhh);
        left_->setGeometry(vp.left(), vp.top() - hhh, colsW, hhh + vp.height());
        left_->follow();
        left_->raise();
    }
    if (corner_) {
        corner_->setGeometry(vp.left(), vp.top(), colsW, rowsH);
        corner_->follow();
        // Raised last, because the corner has to lie above both other panes where they cross.
        corner_->raise();
    }
}

// Qt calls this when headers or scroll bars change size, which also moves the viewport the panes
// are placed on.
void SheetView::updateGeometries() {
    QTableView::updateGeometries();
    layoutOverlays();
}

void SheetView::showEvent(QShowEvent* e) {
    QTableView::showEvent(e);
    if (!pendingScroll_) return;
    pendingScroll_ = false;
    // Put off to the next turn of the event loop, when the layout of the first show has given the
    // viewport its size. With this view as context the call is dropped if the view is destroyed
    // before then.
    QTimer::singleShot(0, this, [this] {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && !viewport()->rect().contains(visualRect(cur))) scrollTo(cur);
        if (freshSheet_ && model_) showFromTheLeft();
        freshSheet_ = false;
    });
}

void SheetView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    layoutOverlays();
}

// QTableView knows nothing of the panes and counts a cell beneath them as visible. This scrolls as
// usual, undoes movement in a frozen direction, and then moves the cell out from under the panes.
void SheetView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const bool inFrozenRows = index.row() < frozen_.rows, inFrozenCols = index.column() < frozen_.cols;
    if (inFrozenRows && inFrozenCols) return;
    const int vBefore = verticalScrollBar()->value(), hBefore = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // A cell in a frozen row is always visible vertically, so the grid must not jump to its top
    // for it. The same holds for columns below.
    if (inFrozenRows) verticalScrollBar()->setValue(vBefore);
    if (inFrozenCols) horizontalScrollBar()->setValue(hBefore);
    // keep the cell out from under the frozen panes
    const int rowsH = frozenHeight(), colsW = frozenWidth();
    // Scrolls back one unit at a time until the cell clears the pane. With 40 pixels of frozen
    // rows, scrolling by rows of 20 pixels, a cell at the viewport's top needs two steps.
    // Measuring after each step copes with uneven and hidden rows; the guard ends the loop after
    // 1000 steps.
    for (int guard = 0; !inFrozenRows && rowsH > 0 && visualRect(index).top() < rowsH && verticalScrollBar()->value() > 0 && guard < 1000; ++guard)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    for (int guard = 0; !inFrozenCols && colsW > 0 && visualRect(index).left() < colsW && horizontalScrollBar()->value() > 0 && guard < 1000; ++guard)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
}

// Finds where Ctrl+arrow leads by asking Range::End from the current cell. Exactly one of dr and
// dc is expected to be nonzero; dr wins if both are.
QModelIndex SheetView::dataEdge(int dr, int dc) const {
    const QModelIndex cur = currentIndex();
    if (!model_ || !cur.isValid()) return cur;
    const XlDirection dir = dr > 0 ? xlDown : dr < 0 ? xlUp : dc > 0 ? xlToRight : xlToLeft;
    const Range to = Range(sheet(), {cur.row() + 1, cur.column() + 1, cur.row() + 1, cur.column() + 1}).End(dir);
    // The target may lie beyond the rows or columns the grid shows so far, and index() would be
    // invalid there. One more line in the direction of travel is asked for as well.
    model_->ensureVisibleExtent(to.Row() + (dr > 0 ? 1 : 0), to.Column() + (dc > 0 ? 1 : 0));
    return model_->index(to.Row() - 1, to.Column() - 1);
}

QModelIndex SheetView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (model_ && (modifiers & Qt::ControlModifier)) {
        switch (action) {
        case MoveUp: return dataEdge(-1, 0);
        case MoveDown: return dataEdge(1, 0);
        case MoveLeft: return dataEdge(0, -1);
        case MoveRight: return dataEdge(0, 1);
        case MoveHome: {
            // the first cell after the frozen panes, with the grid back at its start
            verticalScrollBar()->setValue(0);
            horizontalScrollBar()->setValue(0);
            // With two rows and one column frozen this is index (2, 1), cell B3. If everything is
            // frozen, the grid's last cell is taken instead.
            return model_->index(std::min(frozen_.rows, model_->rowCount() - 1), std::min(frozen_.cols, model_->columnCount() - 1));
        }
        case MoveEnd: {
            // the last row and column holding a value
            int lastRow = 1, lastCol = 1;
            // Cells that hold only a format have the type Empty and do not count. On a sheet
            // without values the result stays at A1.
            sheet()->cells.forEachRow([&](int r, const Row& row) {
                for (const Cell& c : row.cells)
                    if (c.type != CellType::Empty) { lastRow = std::max(lastRow, r); lastCol = std::max(lastCol, int(c.col)); }
            });
            model_->ensureVisibleExtent(lastRow + 1, lastCol + 1);
            return model_->index(lastRow - 1, lastCol - 1);
        }
        default: break;
        }
    }
    QModelIndex i = QTableView::moveCursor(action, modifiers);
    // grow the grid when the user walks past its end
    if (model_ && i.isValid() && (action == MoveDown || action == MovePageDown) && i.row() >= model_->rowCount() - 2)
        model_->ensureVisibleExtent(model_->rowCount() + 100, model_->columnCount());
    if (model_ && i.isValid() && action == MoveRight && i.column() >= model_->columnCount() - 2)
        model_->ensureVisibleExtent(model_->rowCount(), model_->columnCount() + 10);
    return i;
}

// Moves the current cell after Enter, Tab or an edit. Tab twice from C5 reaches E5 with
// tabStartCol_ at 2, and Enter then goes to C6, not E6. Shift+Enter goes straight up and ends the
// run.
void SheetView::step(int dr, int dc) {
    const QModelIndex cur = currentIndex();
    if (!model_ || !cur.isValid()) return;
    int r = cur.row() + dr, c = cur.column() + dc;
    int runStart = tabStartCol_;
    if (dr == 0) {
        if (runStart < 0) runStart = cur.column();   // a run of Tabs begins
    } else {
        if (dr > 0 && runStart >= 0) c = runStart;   // Enter after Tabs: where the run began
        runStart = -1;
    }
    // The grid grows first, so a step past its end finds a cell. The clamp after it handles steps
    // above row 1 or left of column A, and a grid that did not grow far enough.
    if (r >= model_->rowCount()) model_->ensureVisibleExtent(r + 100, model_->columnCount());
    if (c >= model_->columnCount()) model_->ensureVisibleExtent(model_->rowCount(), c + 10);
    r = std::clamp(r, 0, model_->rowCount() - 1);
    c = std::clamp(c, 0, model_->columnCount() - 1);
    // setCurrentIndex calls currentChanged before it returns, and that would end the Tab run. For
    // the same reason tabStartCol_ is written only afterwards.
    stepping_ = true;
    setCurrentIndex(model_->index(r, c));
    stepping_ = false;
    tabStartCol_ = runStart;
}

// The selection as one area counted from 1; with nothing selected it is the current cell, and
// without that A1.
Area SheetView::selectedArea() const {
    const QItemSelection sel = selectionModel() ? selectionModel()->selection() : QItemSelection();
    QModelIndex cur = currentIndex();
    if (sel.isEmpty()) {
        if (!cur.isValid()) return {1, 1, 1, 1};
        return {cur.row() + 1, cur.column() + 1, cur.row() + 1, cur.column() + 1};
    }
    // the range holding the current cell, else the first one
    QItemSelectionRange rng = sel.first();
    for (const QItemSelectionRange& r : sel) if (r.contains(cur)) { rng = r; break; }
    Area a{rng.top() + 1, rng.left() + 1, rng.bottom() + 1, rng.right() + 1};
    // The grid shows only part of the sheet's possible rows and columns. A selection across its
    // full width or height therefore means whole rows or columns and is widened to the sheet's
    // limits. Code that walks the area has to cut it down first, as copySelection does.
    if (model_ && rng.left() == 0 && rng.right() == model_->columnCount() - 1) a.c2 = kMaxCols;
    if (model_ && rng.top() == 0 && rng.bottom() == model_->rowCount() - 1) a.r2 = kMaxRows;
    return a;
}

// Stores the user's selection in the sheet and tells the listeners. Qt reports the current cell
// and the selection separately, so this can run twice for one click; activeCellChanged goes out
// each time, the application's event only when the area differs from the last one.
void SheetView::writeSelectionToSheet() {
    if (writingSelection_ || !model_) return;
    const Area a = selectedArea();
    const QModelIndex cur = currentIndex();
    CellRef active{cur.isValid() ? cur.row() + 1 : a.r1, cur.isValid() ? cur.column() + 1 : a.c1};
    // The active cell must lie inside the selected area. While Qt has updated only one of the two
    // it may not, and the area's first cell stands in.
    if (active.row < a.r1 || active.row > a.r2 || active.col < a.c1 || active.col > a.c2) active = {a.r1, a.c1};
    Worksheet* ws = sheet();
    ws->setSelection(a, active);
    const bool moved = a.r1 != lastSel_.r1 || a.c1 != lastSel_.c1 || a.r2 != lastSel_.r2 || a.c2 != lastSel_.c2;
    // Remembered before the signals go out, so a handler that asks sheetSelectionMoved() does not
    // mistake this change for one made by code.
    lastSel_ = a;
    lastActive_ = active;
    emit activeCellChanged(active.row, active.col);
    // the user's selection, as the spreadsheet raises it for the workbook's procedures
    if (moved)
        if (Application* app = ws->application()) app->raiseSelectionChange(*ws, a);
}

void SheetView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (!stepping_) tabStartCol_ = -1;   // a click or an arrow ends a run of Tabs
    QTableView::currentChanged(current, previous);
    writeSelectionToSheet();
}

void SheetView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    writeSelectionToSheet();
}

// True when the sheet's selection or active cell differs from what the view last wrote or showed,
// meaning that something other than the view has changed it.
bool SheetView::sheetSelectionMoved() const {
    Worksheet* ws = sheet();
    if (!ws) return false;
    const Area& s = ws->selection_;
    return s.r1 != lastSel_.r1 || s.c1 != lastSel_.c1 || s.r2 != lastSel_.r2 || s.c2 != lastSel_.c2
        || ws->activeCell_.row != lastActive_.row || ws->activeCell_.col != lastActive_.col;
}

// Shows the selection the sheet holds, the reverse of writeSelectionToSheet. The grid is grown to
// reach it, the change is made with write-back off, and then the view scrolls.
void SheetView::showSheetSelection() {
    Worksheet* ws = sheet();
    if (!ws) return;
    const Area s = ws->selection_;
    const CellRef act = ws->activeCell_;
    // Taken out of the sheet and cleared, so the same selections are not scrolled through again at
    // the next call.
    const std::vector<CellRef> trail = std::move(ws->selectTrail_);
    ws->selectTrail_.clear();
    // The far end of the area is left out on purpose: a selected whole column would otherwise grow
    // the grid to kMaxRows. Such ends are cut to the grid below.
    int farRow = std::max(act.row, s.r1), farCol = std::max(act.col, s.c1);
    for (const CellRef& t : trail) { farRow = std::max(farRow, t.row); farCol = std::max(farCol, t.col); }
    model_->ensureVisibleExtent(std::min(kMaxRows, farRow + 50), std::min(kMaxCols, farCol + 10));
    const int rMax = model_->rowCount() - 1, cMax = model_->columnCount() - 1;
    // The current cell and the area are set in two steps. Writing back after the first would store
    // the new cell with the old area.
    writingSelection_ = true;
    const QModelIndex a = model_->index(std::min(s.r1 - 1, rMax), std::min(s.c1 - 1, cMax));
    const QModelIndex b = model_->index(std::min(s.r2 - 1, rMax), std::min(s.c2 - 1, cMax));
    const QModelIndex c = model_->index(std::min(act.row - 1, rMax), std::min(act.col - 1, cMax));
    // NoUpdate moves the current cell without selecting it, so the active cell can lie anywhere in
    // the area selected next.
    selectionModel()->setCurrentIndex(c, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    writingSelection_ = false;
    lastSel_ = s;
    lastActive_ = act;
    // before the first show the viewport has no size: scroll once it has one
    if (isVisible()) {
        // as the spreadsheet program scrolls at each of the code's selections: a cell below
        // the view comes in at the bottom, one above it at the top
        for (std::size_t i = 0; i + 1 < trail.size(); ++i)
            scrollTo(model_->index(std::min(trail[i].row - 1, rMax), std::min(trail[i].col - 1, cMax)));
        scrollTo(c);
        if (freshSheet_) showFromTheLeft();
        freshSheet_ = false;
    }
    else pendingScroll_ = true;
    emit activeCellChanged(act.row, act.col);
}

// The gate for edits the user starts in the grid or a pane. It filters keys, asks the model
// whether the cell may be changed, and opens the editor in the view where the cell is visible.
// Other triggers go straight to Qt.
bool SheetView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (model_ && index.isValid() && (trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AnyKeyPressed)) {
        if (trigger == AnyKeyPressed) {
            // Typing starts an edit only with a printable character. Arrow keys, Escape and
            // combinations with Ctrl or Alt must not replace a cell's content.
            auto* ke = event && event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
            if (!ke || ke->text().isEmpty() || !ke->text().at(0).isPrint()
                || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
        }
        const int r = index.row() + 1, c = index.column() + 1;
        if (!model_->checkEditable({r, c, r, c})) return false;
        // a frozen cell lies under its pane: the editor opens there
        if (FrozenPane* pane = paneFor(index)) return pane->editHere(index, trigger, event);
        delegate_->setStartEmpty(trigger == AnyKeyPressed);
        const bool ok = QTableView::edit(index, trigger, event);
        if (!ok) delegate_->setStartEmpty(false);
        else if (trigger != AnyKeyPressed) delegate_->cursorToEnd();
        return ok;
    }
    return QTableView::edit(index, trigger, event);
}

// The pane that covers this cell, or null when the cell belongs to the scrolling part of the grid.
FrozenPane* SheetView::paneFor(const QModelIndex& i) const {
    if (!i.isValid()) return nullptr;
    const bool inRows = i.row() < frozen_.rows, inCols = i.column() < frozen_.cols;
    if (inRows && inCols) return corner_;
    if (inRows) return top_;
    if (inCols) return left_;
    return nullptr;
}

bool SheetView::event(QEvent* e) {
    // Tab and Shift+Tab move between cells; the focus never leaves the grid by them
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Handled here because QWidget::event would use Tab to move the focus before
            // keyPressEvent ever saw it. Ctrl+Tab and Alt+Tab keep their usual meaning.
            keyPressEvent(ke);
            return true;
        }
    }
    return QTableView::event(e);
}

// Spreadsheet keys are taken before Qt sees them, since QTableView has its own handling for some,
// such as Copy. What is left reaches the base class and, for movement, moveCursor.
void SheetView::keyPressEvent(QKeyEvent* e) {
    if (!model_) { QTableView::keyPressEvent(e); return; }
    if (e->matches(QKeySequence::Copy)) { copySelection(); return; }
    if (e->matches(QKeySequence::Cut)) { cutSelection(); return; }
    if (e->matches(QKeySequence::Paste)) { pasteAtCurrent(); return; }
    if (e->matches(QKeySequence::Undo)) { undoLast(); return; }
    if (e->matches(QKeySequence::Redo) || (e->key() == Qt::Key_Y && e->modifiers() == Qt::ControlModifier)) {
        redoLast();
        return;
    }
    if (e->key() == Qt::Key_D && e->modifiers() == Qt::ControlModifier) { model_->fillDown(selectedArea()); return; }
    switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: step((e->modifiers() & Qt::ShiftModifier) ? -1 : 1, 0); e->accept(); return;
    case Qt::Key_Tab: step(0, (e->modifiers() & Qt::ShiftModifier) ? -1 : 1); e->accept(); return;
    case Qt::Key_Backtab: step(0, -1); e->accept(); return;
    case Qt::Key_Delete: clearSelection(); return;
    default: break;
    }
    QTableView::keyPressEvent(e);
}

void SheetView::mouseReleaseEvent(QMouseEvent* e) {
    // Read before the base class handles the release, which may change the current cell. Only a
    // left release over the cell that was current counts as a click on a link.
    const QModelIndex before = currentIndex();
    QTableView::mouseReleaseEvent(e);
    const QPoint point = e->position().toPoint();
    const QModelIndex at = indexAt(point);
    if (e->button() != Qt::LeftButton || !at.isValid() || at != before || !model_) return;
    // a link is followed by Ctrl+click anywhere in its cell, or by a plain click on its text,
    // as in the spreadsheet: a click beside the text only selects the cell
    const bool onText = e->modifiers() == Qt::NoModifier
                        && cellTextRect(visualRect(at), sheet(), *model_->looks(), at.row() + 1, at.column() + 1, viewport()).contains(point);
    if (e->modifiers() == Qt::ControlModifier || onText) followLinkAt(at.row() + 1, at.column() + 1);
}

// Follows the first hyperlink whose area holds the cell; later ones over the same cell are
// ignored. A place inside the workbook goes out as a signal, and the external address is used only
// when no such place is given.
void SheetView::followLinkAt(int row, int col) {
    Worksheet* ws = sheet();
    if (!ws) return;
    // a web or mail address opens at once; another target is named and opened only when the
    // user agrees; a program never runs from a workbook's link
    auto openAddress = [](const QString& address) {
        // named as the user reads it: a file by its path, an address without its escapes
        const QUrl url(address.trimmed());
        const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : QUrl::fromPercentEncoding(address.toUtf8());
        switch (sys::classifyLinkTarget(address)) {
        case sys::LinkTarget::Executable:
            ui::MsgBox(QStringLiteral("链接指向的“%1”是可以运行的程序，为了安全不会打开它。").arg(shown), ui::vbExclamation);
            return;
        case sys::LinkTarget::Ask:
            if (ui::MsgBox(QStringLiteral("这个链接指向“%1”，它不是网页或邮件地址，可能是本机的文件或其他程序能打开的内容。"
                                          "\n请确认它来自可信的来源。要打开它吗？")
                               .arg(shown),
                           ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
                return;
            break;
        case sys::LinkTarget::Web: break;
        }
        if (!sys::openInDefaultProgram(address)) ui::MsgBox(QStringLiteral("无法打开链接“%1”。").arg(shown), ui::vbExclamation);
    };
    for (const Hyperlink& h : ws->Hyperlinks()) {
        if (row < h.ref.r1 || row > h.ref.r2 || col < h.ref.c1 || col > h.ref.c2) continue;
        if (!h.location.isEmpty()) {
            QString loc = h.location;
            // For 'Sheet ''A'''!$B$2 the part before the last ! loses its outer quotes and its
            // doubled ones become single, giving Sheet 'A', and the target is B2. Without a ! the
            // whole text is a cell address on this sheet. If it cannot be read as an area, the
            // target is A1.
            const int bang = loc.lastIndexOf('!');
            QString sheetName = bang >= 0 ? loc.left(bang) : ws->Name();
            if (sheetName.startsWith('\'') && sheetName.endsWith('\'') && sheetName.size() >= 2)
                sheetName = sheetName.mid(1, sheetName.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            Area target{1, 1, 1, 1};
            if (!parseArea(loc.mid(bang + 1).remove('$'), &target)) target = {1, 1, 1, 1};
            emit internalLinkRequested(sheetName, target);
        } else if (!h.address.isEmpty()) {
            openAddress(h.address);
        }
        return;
    }
}

void SheetView::copySelection() {
    if (!model_) return;
    Area a = selectedArea();
    const Area used = sheet()->UsedRange().area();
    // Cuts whole rows and columns down to the used range: a selected column with data to row 40
    // ends at row 40. The inner max keeps at least one row, so a selection starting at row 50 of
    // that sheet ends at row 50, not before its start.
    a.r2 = std::min(a.r2, std::max(a.r1, used.r2));
    a.c2 = std::min(a.c2, std::max(a.c1, used.c2));
    QApplication::clipboard()->setText(model_->copyText(a));
}

// Nothing is cleared yet; the cells go when the text is pasted. The area is cut down as in
// copySelection, so it matches the text that was copied.
void SheetView::cutSelection() {
    if (!model_) return;
    copySelection();
    Area a = selectedArea();
    const Area used = sheet()->UsedRange().area();
    a.r2 = std::min(a.r2, std::max(a.r1, used.r2));
    a.c2 = std::min(a.c2, std::max(a.c1, used.c2));
    // The text is read back from the clipboard, so pasteAtCurrent compares like with like when it
    // checks that nothing else was copied since.
    cut_ = {model_, a, QApplication::clipboard()->text()};
}

void SheetView::pasteAtCurrent() {
    if (!model_) return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    // Only the top-left cell of the selection matters: the text spreads from there by its own
    // size. The pending cut is used up below whatever follows, so a second paste of the same text
    // is an ordinary copy.
    const Area a = selectedArea();
    // what was cut moves: its cells are cleared as the text lands, once
    const Cut cut = std::exchange(cut_, Cut{});
    // Differing text means something else was copied after the cut, and the cut cells then stay as
    // they are.
    if (cut.from && cut.text == text) {
        if (cut.from == model_) {
            // Within one sheet the model gets both places at once, since source and target may
            // overlap.
            model_->moveText(cut.area, a.r1, a.c1, text);
            return;
        }
        // If the other sheet refuses to clear its cells, nothing is pasted, so the content does
        // not end up in both places.
        if (!cut.from->clearArea(cut.area)) return;
    }
    model_->pasteText(a.r1, a.c1, text);
}

// Hides the Qt slot of the same name: this one empties the selected cells and leaves the selection
// alone.
void SheetView::clearSelection() {
    if (!model_) return;
    Area a = selectedArea();
    const Area used = sheet()->UsedRange().area();
    a.r2 = std::min(a.r2, std::max(a.r1, used.r2));
    a.c2 = std::min(a.c2, std::max(a.c1, used.c2));
    model_->clearArea(a);
}

void SheetView::undoLast() {
    if (model_ && !model_->undo()) QApplication::beep();
}

void SheetView::redoLast() {
    if (model_ && !model_->redo()) QApplication::beep();
}

// Shared body of the four insert and delete commands. rows picks rows or columns, insert picks
// inserting or deleting, and the selected area says which lines and how many.
void SheetView::structuralEdit(bool rows, bool insert) {
    if (!model_) return;
    Area a = selectedArea();
    // whole columns selected and rows asked for (or the other way round): the current
    // cell's row (column) only, never every row of the sheet
    const QModelIndex cur = currentIndex();
    if (rows && a.r1 == 1 && a.r2 == kMaxRows && cur.isValid()) a.r1 = a.r2 = cur.row() + 1;
    if (!rows && a.c1 == 1 && a.c2 == kMaxCols && cur.isValid()) a.c1 = a.c2 = cur.column() + 1;
    const int first = rows ? a.r1 : a.c1;
    const int last = rows ? std::min(a.r2, std::max(a.r1, sheet()->UsedRange().area().r2 + 1))
                          : std::min(a.c2, std::max(a.c1, sheet()->UsedRange().area().c2 + 1));
    // The selection keeps its address, as in a spreadsheet: on the new blank lines after an
    // insertion (the layer moves it down with the lines it was on), on the lines that moved
    // up into place after a deletion.
    Worksheet* ws = sheet();
    // Copied before the edit, because inserting or deleting lines can move the sheet's own
    // selection.
    const Area sel = ws->selection_;
    const CellRef active = ws->activeCell_;
    const bool done = insert ? model_->insertLines(rows, first, last) : model_->deleteLines(rows, first, last);
    // The edit may have been refused, or the view may have come to show another sheet while it
    // ran. The saved addresses mean nothing there.
    if (!done || sheet() != ws) return;
    ws->setSelection(sel, active);
    showSheetSelection();
}

void SheetView::insertRows() { structuralEdit(true, true); }
void SheetView::deleteRows() { structuralEdit(true, false); }
void SheetView::insertColumns() { structuralEdit(false, true); }
void SheetView::deleteColumns() { structuralEdit(false, false); }

// Selects an area and scrolls to its first cell, with that cell as the active one. The grid is
// grown first, with some lines to spare, and the far corner is cut to what it then holds.
void SheetView::goTo(const Area& a) {
    if (!model_) return;
    model_->ensureVisibleExtent(std::min(kMaxRows, a.r2 + 50), std::min(kMaxCols, a.c2 + 10));
    const QModelIndex tl = model_->index(a.r1 - 1, a.c1 - 1);
    const QModelIndex br = model_->index(std::min(a.r2, model_->rowCount()) - 1, std::min(a.c2, model_->columnCount()) - 1);
    selectionModel()->setCurrentIndex(tl, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
    // Qt sends no signal when the selection is already this one, so the sheet is written
    // explicitly.
    writeSelectionToSheet();
    scrollTo(tl);
    setFocus();
}

void SheetView::headerMenu(Qt::Orientation o, const QPoint& pos) {
    if (!model_) return;
    QHeaderView* header = o == Qt::Vertical ? verticalHeader() : horizontalHeader();
    const int at = header->logicalIndexAt(pos);
    if (at < 0) return;
    // a click outside the selected lines selects the line under the mouse first
    const Area sel = selectedArea();
    const bool rows = o == Qt::Vertical;
    const int line = at + 1;
    // The selection is kept only when it contains the line and consists of whole lines, which
    // selectedArea reports as reaching the sheet's limit. With rows 4 to 6 selected, a click on 5
    // acts on all three; with B4:C6 selected it selects row 5 alone.
    if (rows ? (line < sel.r1 || line > sel.r2 || sel.c2 < model_->columnCount())
             : (line < sel.c1 || line > sel.c2 || sel.r2 < model_->rowCount())) {
        if (rows) selectRow(at);
        else selectColumn(at);
    }
    QMenu menu(this);
    if (rows) {
        menu.addAction(QStringLiteral("插入行(&I)"), this, &SheetView::insertRows);
        menu.addAction(QStringLiteral("删除行(&D)"), this, &SheetView::deleteRows);
    } else {
        menu.addAction(QStringLiteral("插入列(&I)"), this, &SheetView::insertColumns);
        menu.addAction(QStringLiteral("删除列(&D)"), this, &SheetView::deleteColumns);
    }
    if (rows) {
        menu.addSeparator();
        outlineMenu(&menu, line);
    }
    menu.exec(header->mapToGlobal(pos));
}

// Adds the folding entries for the row group around this row, or one disabled line when there is
// none. The menu belongs to the caller, which also shows it.
void SheetView::outlineMenu(QMenu* into, int row) {
    if (!model_ || row < 1) return;
    auto g = groupAt(sheet(), row);
    QMenu& menu = *into;
    QAction* collapse = nullptr;
    QAction* expand = nullptr;
    if (g) {
        collapse = menu.addAction(QStringLiteral("折叠分组（第 %1-%2 行）").arg(g->first).arg(g->last));
        expand = menu.addAction(QStringLiteral("展开分组（第 %1-%2 行）").arg(g->first).arg(g->last));
    } else {
        menu.addAction(QStringLiteral("此行不在分组中"))->setEnabled(false);
    }
    if (!g) return;
    const Worksheet* ws = sheet();
    const auto group = *g;
    for (QAction* a : {collapse, expand})
        connect(a, &QAction::triggered, this, [this, ws, group, fold = a == collapse] {
            // The group was captured when the menu was built, and its row numbers apply only to
            // that sheet, so the action does nothing once another sheet is shown.
            if (sheet() != ws) return;
            setGroupCollapsed(sheet(), group, fold);
            model_->refresh();
        });
}

} // namespace sheetwindow
