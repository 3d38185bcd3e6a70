#include "platform/sheetwindow/sheetview.h"

#include "platform/sheetwindow/outline.h"
#include "platform/sheetwindow/sheetdelegate.h"
#include "platform/sheetwindow/sheetmodel.h"
#include "platform/sys/shell.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace sheetwindow {

using namespace sheet;

SheetView::SheetView(QWidget* parent) : QTableView(parent) {
    delegate_ = new SheetDelegate(this);
    setItemDelegate(delegate_);
    sweep_ = new QTimer(this);
    sweep_->setSingleShot(true);
    sweep_->setInterval(0);
    connect(sweep_, &QTimer::timeout, this, &SheetView::sweepStep);
    setShowGrid(false);              // the delegate draws grid lines under the borders
    setWordWrap(false);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setSelectionMode(ContiguousSelection);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(true);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(verticalHeader(), &QWidget::customContextMenuRequested, this, &SheetView::outlineMenu);
    // the delegate shades selected cells itself; the style's solid highlight would hide them
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int n) { onSectionResized(Qt::Horizontal, i, n); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int i, int, int n) { onSectionResized(Qt::Vertical, i, n); });
    connect(delegate_, &SheetDelegate::moveAfterEdit, this, [this](int dr, int dc) {
        const QModelIndex cur = currentIndex();
        if (!cur.isValid()) return;
        const int r = std::clamp(cur.row() + dr, 0, model()->rowCount() - 1);
        const int c = std::clamp(cur.column() + dc, 0, model()->columnCount() - 1);
        setCurrentIndex(model()->index(r, c));
        setFocus();
    });
}

SheetView::~SheetView() = default;

Worksheet* SheetView::sheet() const { return model_ ? model_->sheet() : nullptr; }

void SheetView::setSheetModel(SheetTableModel* m) {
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
    if (!m) return;
    connect(m, &SheetTableModel::structureChanged, this, &SheetView::applySheetLayout);
    connect(m, &SheetTableModel::rowsEdited, this, &SheetView::applyRowLayout);
    spans_.clear();
    spanRows_ = spanCols_ = 0;
    frozen_ = {};
    showPanes(m->sheet()->frozenRows(), m->sheet()->frozenColumns());
    applySheetLayout();
    showSheetSelection();
}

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

void SheetView::layoutRows(int first, int last) {
    const Worksheet* ws = sheet();
    RowHeights heights(ws);
    last = std::min(last, model_->rowCount());
    for (int r = std::max(1, first); r <= last; ++r) {
        const Row* row = ws->cells.row(r);
        setRowShape(r, row && row->hidden ? -1 : rowPixels(heights.points(row)));
    }
}

void SheetView::setRowShape(int r, int shape) {
    const bool hide = shape < 0;
    // the frozen-row panes show only their rows; the frozen-column pane scrolls with the grid
    for (QTableView* v : {static_cast<QTableView*>(this), left_, r <= frozen_.rows ? top_ : nullptr,
                          r <= frozen_.rows ? corner_ : nullptr}) {
        if (!v) continue;
        if (v->isRowHidden(r - 1) != hide) v->setRowHidden(r - 1, hide);
        if (!hide && v->rowHeight(r - 1) != shape) v->setRowHeight(r - 1, shape);
    }
}

void SheetView::applySpans(bool force) {
    Worksheet* ws = sheet();
    const int rows = model_->rowCount(), cols = model_->columnCount();
    if (!force && rows == spanRows_ && cols == spanCols_ && sameAreas(ws->merges, spans_)) return;
    spans_ = ws->merges;
    spanRows_ = rows;
    spanCols_ = cols;
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_}) {
        if (!v) continue;
        v->clearSpans();
        for (const Area& a : spans_)
            if (a.r1 <= rows && a.c1 <= cols)
                v->setSpan(a.r1 - 1, a.c1 - 1, std::min(a.r2, rows) - a.r1 + 1, std::min(a.c2, cols) - a.c1 + 1);
    }
}

void SheetView::applySheetLayout() {
    if (!model_) return;
    applying_ = true;
    const int rows = model_->rowCount();
    std::vector<QTableView*> views;
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_})
        if (v) views.push_back(v);
    // many rows resized at once: the headers repaint once at the end, not per row
    for (QTableView* v : views) { v->verticalHeader()->setUpdatesEnabled(false); applyColumnsTo(v); }
    applySpans(false);
    if (rows <= kSyncRows) {
        layoutRows(1, rows);
        sweepNext_ = 0;
        sweep_->stop();
    } else {
        layoutRows(1, frozen_.rows);
        // the rows on screen; sizes read may bring more rows into view
        int from = std::max(0, rowAt(0)) + 1, to = 0;
        for (int round = 0; round < 4; ++round) {
            const int bottom = rowAt(std::max(0, viewport()->height() - 1));
            // a screenful at least, also while the grid has no size yet
            const int last = std::max(bottom + 2, from + 60);
            if (last <= to) break;
            layoutRows(std::max(from, to + 1), last);
            to = last;
        }
        sweepNext_ = 1;
        sweep_->start();
    }
    for (QTableView* v : views) v->verticalHeader()->setUpdatesEnabled(true);
    applying_ = false;
    layoutOverlays();
    viewport()->update();
}

void SheetView::sweepStep() {
    if (!model_ || sweepNext_ <= 0) { sweepNext_ = 0; return; }
    applying_ = true;
    const int last = std::min(model_->rowCount(), sweepNext_ + kSweepSlice - 1);
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_})
        if (v) v->verticalHeader()->setUpdatesEnabled(false);
    layoutRows(sweepNext_, last);
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_})
        if (v) v->verticalHeader()->setUpdatesEnabled(true);
    applying_ = false;
    sweepNext_ = last + 1;
    if (sweepNext_ > model_->rowCount()) {
        sweepNext_ = 0;
        layoutOverlays();
    } else {
        sweep_->start();
    }
}

void SheetView::applyRowLayout(int first, int last) {
    if (!model_) return;
    applying_ = true;
    layoutRows(first, last);
    applying_ = false;
    if (first <= frozen_.rows) layoutOverlays();
}

void SheetView::onSectionResized(Qt::Orientation o, int logical, int newSize) {
    if (applying_ || !model_ || newSize <= 0) return;
    Worksheet* ws = sheet();
    const bool upToDate = model_->upToDate();
    try {
        if (o == Qt::Horizontal) ws->Columns(logical + 1).setColumnWidth(std::max(0.0, (newSize - 5) / 7.0));
        else ws->Rows(logical + 1).setRowHeight(newSize * 72.0 / 96.0);
    } catch (const SheetError&) {
        ui::MsgBox(protectedCellMessage(), ui::vbExclamation);
    }
    if (o == Qt::Vertical) {
        model_->refreshEdited({logical + 1, 1, logical + 1, 1}, upToDate);
    } else {
        // the panes show the new width too
        model_->refresh();
    }
    layoutOverlays();
}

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

void SheetView::followSheetPanes() {
    Worksheet* ws = sheet();
    if (ws && (ws->frozenRows() != frozen_.rows || ws->frozenColumns() != frozen_.cols))
        showPanes(ws->frozenRows(), ws->frozenColumns());
}

void SheetView::showPanes(int rows, int cols) {
    frozen_ = {};
    frozen_.rows = std::max(0, rows);
    frozen_.cols = std::max(0, cols);
    delete top_; delete left_; delete corner_;
    top_ = left_ = corner_ = nullptr;
    if (!model_) return;
    auto make = [this](bool hHeader, bool vHeader) {
        auto* v = new QTableView(this);
        v->setModel(model_);
        v->setSelectionModel(selectionModel());
        v->setItemDelegate(delegate_);
        v->setShowGrid(false);
        v->setFocusPolicy(Qt::NoFocus);
        v->setFrameStyle(QFrame::NoFrame);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setEditTriggers(NoEditTriggers);
        v->setSelectionMode(selectionMode());
        v->horizontalHeader()->setVisible(hHeader);
        v->verticalHeader()->setVisible(vHeader);
        v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        v->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        connect(v, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
            setCurrentIndex(i);
            edit(i, DoubleClicked, nullptr);
        });
        v->show();
        return v;
    };
    if (frozen_.rows > 0) {
        top_ = make(false, true);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(), &QScrollBar::setValue);
    }
    if (frozen_.cols > 0) {
        left_ = make(true, false);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    }
    if (frozen_.rows > 0 && frozen_.cols > 0) corner_ = make(false, false);
    spanRows_ = -1;   // the new panes need the merges too
    applySheetLayout();
}

void SheetView::layoutOverlays() {
    if (!model_) return;
    const int fw = frameWidth();
    const int vhw = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const int hhh = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    int rowsH = 0, colsW = 0;
    for (int r = 0; r < frozen_.rows && r < model_->rowCount(); ++r) rowsH += isRowHidden(r) ? 0 : rowHeight(r);
    for (int c = 0; c < frozen_.cols && c < model_->columnCount(); ++c) colsW += isColumnHidden(c) ? 0 : columnWidth(c);
    if (top_) {
        top_->verticalHeader()->setFixedWidth(vhw);
        top_->setGeometry(fw, fw + hhh, vhw + viewport()->width(), rowsH);
        top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
        top_->raise();
    }
    if (left_) {
        left_->horizontalHeader()->setFixedHeight(hhh);
        left_->setGeometry(fw + vhw, fw, colsW, hhh + viewport()->height());
        left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
        left_->raise();
    }
    if (corner_) {
        corner_->setGeometry(fw + vhw, fw + hhh, colsW, rowsH);
        corner_->raise();
    }
}

void SheetView::showEvent(QShowEvent* e) {
    QTableView::showEvent(e);
    if (!pendingScroll_) return;
    pendingScroll_ = false;
    QTimer::singleShot(0, this, [this] {
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && !viewport()->rect().contains(visualRect(cur))) scrollTo(cur);
    });
}

void SheetView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    layoutOverlays();
}

void SheetView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const bool inFrozenRows = index.row() < frozen_.rows, inFrozenCols = index.column() < frozen_.cols;
    if (inFrozenRows && inFrozenCols) return;
    const int vBefore = verticalScrollBar()->value(), hBefore = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (inFrozenRows) verticalScrollBar()->setValue(vBefore);
    if (inFrozenCols) horizontalScrollBar()->setValue(hBefore);
    // keep the cell out from under the frozen panes
    int rowsH = 0, colsW = 0;
    for (int r = 0; r < frozen_.rows; ++r) rowsH += isRowHidden(r) ? 0 : rowHeight(r);
    for (int c = 0; c < frozen_.cols; ++c) colsW += isColumnHidden(c) ? 0 : columnWidth(c);
    for (int guard = 0; !inFrozenRows && rowsH > 0 && visualRect(index).top() < rowsH && verticalScrollBar()->value() > 0 && guard < 1000; ++guard)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    for (int guard = 0; !inFrozenCols && colsW > 0 && visualRect(index).left() < colsW && horizontalScrollBar()->value() > 0 && guard < 1000; ++guard)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
}

QModelIndex SheetView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex i = QTableView::moveCursor(action, modifiers);
    // grow the grid when the user walks past its end
    if (model_ && i.isValid() && (action == MoveDown || action == MovePageDown) && i.row() >= model_->rowCount() - 2)
        model_->ensureVisibleExtent(model_->rowCount() + 100, model_->columnCount());
    if (model_ && i.isValid() && action == MoveRight && i.column() >= model_->columnCount() - 2)
        model_->ensureVisibleExtent(model_->rowCount(), model_->columnCount() + 10);
    return i;
}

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
    if (model_ && rng.left() == 0 && rng.right() == model_->columnCount() - 1) a.c2 = kMaxCols;
    if (model_ && rng.top() == 0 && rng.bottom() == model_->rowCount() - 1) a.r2 = kMaxRows;
    return a;
}

void SheetView::writeSelectionToSheet() {
    if (writingSelection_ || !model_) return;
    const Area a = selectedArea();
    const QModelIndex cur = currentIndex();
    CellRef active{cur.isValid() ? cur.row() + 1 : a.r1, cur.isValid() ? cur.column() + 1 : a.c1};
    if (active.row < a.r1 || active.row > a.r2 || active.col < a.c1 || active.col > a.c2) active = {a.r1, a.c1};
    sheet()->setSelection(a, active);
    lastSel_ = a;
    lastActive_ = active;
    emit activeCellChanged(active.row, active.col);
}

void SheetView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    writeSelectionToSheet();
}

void SheetView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    writeSelectionToSheet();
}

bool SheetView::sheetSelectionMoved() const {
    Worksheet* ws = sheet();
    if (!ws) return false;
    const Area& s = ws->selection_;
    return s.r1 != lastSel_.r1 || s.c1 != lastSel_.c1 || s.r2 != lastSel_.r2 || s.c2 != lastSel_.c2
        || ws->activeCell_.row != lastActive_.row || ws->activeCell_.col != lastActive_.col;
}

void SheetView::showSheetSelection() {
    Worksheet* ws = sheet();
    if (!ws) return;
    const Area s = ws->selection_;
    const CellRef act = ws->activeCell_;
    model_->ensureVisibleExtent(std::min(kMaxRows, std::max(act.row, s.r1) + 50), std::min(kMaxCols, std::max(act.col, s.c1) + 10));
    const int rMax = model_->rowCount() - 1, cMax = model_->columnCount() - 1;
    writingSelection_ = true;
    const QModelIndex a = model_->index(std::min(s.r1 - 1, rMax), std::min(s.c1 - 1, cMax));
    const QModelIndex b = model_->index(std::min(s.r2 - 1, rMax), std::min(s.c2 - 1, cMax));
    const QModelIndex c = model_->index(std::min(act.row - 1, rMax), std::min(act.col - 1, cMax));
    selectionModel()->setCurrentIndex(c, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    writingSelection_ = false;
    lastSel_ = s;
    lastActive_ = act;
    // before the first show the viewport has no size: scroll once it has one
    if (isVisible()) scrollTo(c);
    else pendingScroll_ = true;
    emit activeCellChanged(act.row, act.col);
}

bool SheetView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (model_ && index.isValid() && (trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AnyKeyPressed)) {
        if (trigger == AnyKeyPressed) {
            auto* ke = event && event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
            if (!ke || ke->text().isEmpty() || !ke->text().at(0).isPrint()
                || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return false;
        }
        const int r = index.row() + 1, c = index.column() + 1;
        if (!model_->checkEditable({r, c, r, c})) return false;
        delegate_->setStartEmpty(trigger == AnyKeyPressed);
        const bool ok = QTableView::edit(index, trigger, event);
        if (!ok) delegate_->setStartEmpty(false);
        return ok;
    }
    return QTableView::edit(index, trigger, event);
}

void SheetView::keyPressEvent(QKeyEvent* e) {
    if (!model_) { QTableView::keyPressEvent(e); return; }
    const QModelIndex cur = currentIndex();
    auto moveBy = [&](int dr, int dc) {
        if (!cur.isValid()) return;
        if (dr > 0 && cur.row() + dr >= model_->rowCount()) model_->ensureVisibleExtent(cur.row() + dr + 100, model_->columnCount());
        if (dc > 0 && cur.column() + dc >= model_->columnCount()) model_->ensureVisibleExtent(model_->rowCount(), cur.column() + dc + 10);
        const int r = std::clamp(cur.row() + dr, 0, model_->rowCount() - 1);
        const int c = std::clamp(cur.column() + dc, 0, model_->columnCount() - 1);
        setCurrentIndex(model_->index(r, c));
    };
    if (e->matches(QKeySequence::Copy)) { copySelection(); return; }
    if (e->matches(QKeySequence::Paste)) { pasteAtCurrent(); return; }
    if (e->matches(QKeySequence::Undo)) { undoLast(); return; }
    switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: moveBy((e->modifiers() & Qt::ShiftModifier) ? -1 : 1, 0); return;
    case Qt::Key_Tab: moveBy(0, 1); return;
    case Qt::Key_Backtab: moveBy(0, -1); return;
    case Qt::Key_Delete: clearSelection(); return;
    default: break;
    }
    QTableView::keyPressEvent(e);
}

void SheetView::mouseReleaseEvent(QMouseEvent* e) {
    const QModelIndex before = currentIndex();
    QTableView::mouseReleaseEvent(e);
    const QModelIndex at = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && at.isValid() && at == before && e->modifiers() == Qt::NoModifier)
        followLinkAt(at.row() + 1, at.column() + 1);
}

void SheetView::followLinkAt(int row, int col) {
    Worksheet* ws = sheet();
    if (!ws) return;
    for (const Hyperlink& h : ws->Hyperlinks()) {
        if (row < h.ref.r1 || row > h.ref.r2 || col < h.ref.c1 || col > h.ref.c2) continue;
        if (!h.location.isEmpty()) {
            QString loc = h.location;
            const int bang = loc.lastIndexOf('!');
            QString sheetName = bang >= 0 ? loc.left(bang) : ws->Name();
            if (sheetName.startsWith('\'') && sheetName.endsWith('\'') && sheetName.size() >= 2)
                sheetName = sheetName.mid(1, sheetName.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            Area target{1, 1, 1, 1};
            if (!parseArea(loc.mid(bang + 1).remove('$'), &target)) target = {1, 1, 1, 1};
            emit internalLinkRequested(sheetName, target);
        } else if (!h.address.isEmpty()) {
            if (!sys::openInDefaultProgram(h.address))
                ui::MsgBox(QStringLiteral("无法打开链接“%1”。").arg(h.address), ui::vbExclamation);
        }
        return;
    }
}

void SheetView::copySelection() {
    if (!model_) return;
    Area a = selectedArea();
    const Area used = sheet()->UsedRange().area();
    a.r2 = std::min(a.r2, std::max(a.r1, used.r2));
    a.c2 = std::min(a.c2, std::max(a.c1, used.c2));
    QApplication::clipboard()->setText(model_->copyText(a));
}

void SheetView::pasteAtCurrent() {
    if (!model_) return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    const Area a = selectedArea();
    model_->pasteText(a.r1, a.c1, text);
}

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

void SheetView::outlineMenu(const QPoint& pos) {
    if (!model_) return;
    const int row = verticalHeader()->logicalIndexAt(pos) + 1;
    if (row < 1) return;
    auto g = groupAt(sheet(), row);
    QMenu menu(this);
    QAction* collapse = nullptr;
    QAction* expand = nullptr;
    if (g) {
        collapse = menu.addAction(QStringLiteral("折叠分组（第 %1-%2 行）").arg(g->first).arg(g->last));
        expand = menu.addAction(QStringLiteral("展开分组（第 %1-%2 行）").arg(g->first).arg(g->last));
    } else {
        menu.addAction(QStringLiteral("此行不在分组中"))->setEnabled(false);
    }
    QAction* chosen = menu.exec(verticalHeader()->mapToGlobal(pos));
    if (!chosen || !g) return;
    setGroupCollapsed(sheet(), *g, chosen == collapse);
    Q_UNUSED(expand);
    model_->refresh();
}

} // namespace sheetwindow
