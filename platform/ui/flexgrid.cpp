#include "platform/ui/flexgrid.h"

#include "platform/ui/twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace ui {

namespace {

Qt::Alignment qtAlignment(int a) {
    Qt::Alignment h = a <= 2 || a == flexAlignGeneral ? Qt::AlignLeft : a <= 5 ? Qt::AlignHCenter : Qt::AlignRight;
    const int v = a == flexAlignGeneral ? 1 : a % 3;
    return h | (v == 0 ? Qt::AlignTop : v == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The model

int FlexGridModel::headerRows() const { return grid_->FixedRows() >= 1 ? 1 : 0; }

int FlexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, rows() - headerRows());
}

int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

const FlexGridModel::Format* FlexGridModel::formatAt(int r, int c) const {
    auto it = formats_.constFind(r);
    if (it == formats_.constEnd()) return nullptr;
    for (auto f = it->rbegin(); f != it->rend(); ++f)
        if (c >= f->c1 && c <= f->c2) return &*f;
    return nullptr;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int r = index.row() + headerRows();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: return text(r, c);
    case Qt::TextAlignmentRole: {
        const Format* f = formatAt(r, c);
        const int a = f && f->alignment >= 0 ? f->alignment : c < int(alignments.size()) ? alignments[std::size_t(c)] : flexAlignGeneral;
        return QVariant::fromValue(qtAlignment(a));
    }
    case Qt::BackgroundRole: {
        const Format* f = formatAt(r, c);
        if (f && f->back.isValid()) return f->back;
        if (r < grid_->FixedRows() || c < grid_->FixedCols()) return QApplication::palette().color(QPalette::Button);
        return {};
    }
    default: return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || headerRows() == 0 || section >= cols_) return {};
    if (role == Qt::DisplayRole) return text(0, section);
    if (role == Qt::TextAlignmentRole) {
        const Format* f = formatAt(0, section);
        const int a = f && f->alignment >= 0 ? f->alignment
                      : section < int(alignments.size()) ? alignments[std::size_t(section)] : flexAlignGeneral;
        return QVariant::fromValue(qtAlignment(a));
    }
    return {};
}

void FlexGridModel::setText(int r, int c, const QString& t) {
    cells_[std::size_t(r) * cols_ + c] = t;
    if (!grid_->Redraw()) return;
    if (r < headerRows()) emit headerDataChanged(Qt::Horizontal, c, c);
    else emit dataChanged(index(r - headerRows(), c), index(r - headerRows(), c));
}

void FlexGridModel::resize(int rows, int cols) {
    beginResetModel();
    if (cols == cols_) {
        // Rows only: the texts keep their places and the storage is reused, so emptying a
        // large grid and filling it again allocates nothing.
        cells_.resize(std::size_t(rows) * cols);
    } else {
        std::vector<QString> next(std::size_t(rows) * cols);
        const int keepRows = std::min(rows, this->rows()), keepCols = std::min(cols, cols_);
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c) next[std::size_t(r) * cols + c] = std::move(cells_[std::size_t(r) * cols_ + c]);
        cells_ = std::move(next);
        cols_ = cols;
    }
    alignments.resize(std::size_t(cols), flexAlignGeneral);
    for (auto it = formats_.begin(); it != formats_.end();)
        it = it.key() >= rows ? formats_.erase(it) : ++it;
    endResetModel();
}

void FlexGridModel::insertRow(int at, QStringView text) {
    const bool signal = grid_->Redraw() && at >= headerRows();
    if (signal) beginInsertRows(QModelIndex(), at - headerRows(), at - headerRows());
    const bool append = at == rows();
    const auto first = std::ptrdiff_t(append ? cells_.size() : std::size_t(at) * std::size_t(cols_));
    if (append) cells_.resize(cells_.size() + std::size_t(cols_));
    else cells_.insert(cells_.begin() + first, std::size_t(cols_), QString());
    // the row's cells straight from the tab-separated text, no list in between
    int c = 0;
    for (QStringView part : text.tokenize(QLatin1Char('\t'))) {
        if (c >= cols_) break;
        cells_[std::size_t(first) + std::size_t(c++)] = part.toString();
    }
    if (!append && !formats_.isEmpty()) {
        QHash<int, std::vector<Format>> moved;
        for (auto it = formats_.begin(); it != formats_.end(); ++it) moved.insert(it.key() >= at ? it.key() + 1 : it.key(), it.value());
        formats_ = std::move(moved);
    }
    if (signal) endInsertRows();
}

void FlexGridModel::removeRow(int r) {
    const bool signal = grid_->Redraw() && r >= headerRows();
    if (signal) beginRemoveRows(QModelIndex(), r - headerRows(), r - headerRows());
    cells_.erase(cells_.begin() + std::ptrdiff_t(r) * cols_, cells_.begin() + std::ptrdiff_t(r + 1) * cols_);
    if (!formats_.isEmpty()) {
        QHash<int, std::vector<Format>> moved;
        for (auto it = formats_.begin(); it != formats_.end(); ++it)
            if (it.key() != r) moved.insert(it.key() > r ? it.key() - 1 : it.key(), it.value());
        formats_ = std::move(moved);
    }
    if (signal) endRemoveRows();
}

void FlexGridModel::clearTexts() {
    for (QString& s : cells_) s.clear();
    if (grid_->Redraw()) refresh();
}

void FlexGridModel::setFormat(int r, int c1, int c2, const QColor* back, int alignment) {
    std::vector<Format>& list = formats_[r];
    auto same = std::find_if(list.begin(), list.end(), [&](const Format& f) { return f.c1 == c1 && f.c2 == c2; });
    if (same == list.end()) {
        // a new range starts from what its first cell shows now
        Format f{c1, c2, QColor(), -1};
        if (const Format* under = formatAt(r, c1)) f = {c1, c2, under->back, under->alignment};
        list.push_back(f);
        same = list.end() - 1;
    }
    if (back) same->back = *back;
    if (alignment >= 0) same->alignment = alignment;
}

// ---------------------------------------------------------------------------------------
// The grid

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this)) {
    setModel(model_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    model_->resize(2, 2);
    colTwips_.assign(2, 960);
    applyWidths();
    verticalHeader()->setDefaultSectionSize(ui::twips(defaultRowTwips_));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int px) {
        // a width the user drags keeps its twips; one set in code already holds them
        if (c < int(colTwips_.size()) && ui::twips(colTwips_[std::size_t(c)]) != px) colTwips_[std::size_t(c)] = int(ui::toTwips(px) + 0.5);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { takeViewCell(); });
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::setFormatString(const QString& format) {
    const QStringList parts = format.split(QLatin1Char('|'));
    setCols(int(parts.size()));
    for (int c = 0; c < parts.size(); ++c) {
        QString t = parts[c];
        int a = flexAlignLeftCenter;
        if (t.startsWith(QLatin1Char('^'))) a = flexAlignCenterCenter;
        else if (t.startsWith(QLatin1Char('>'))) a = flexAlignRightCenter;
        else if (!t.startsWith(QLatin1Char('<'))) a = -1;
        if (a >= 0) t.remove(0, 1);
        else a = flexAlignLeftCenter;
        model_->alignments[std::size_t(c)] = a;
        if (Rows() > 0 && fixedRows_ > 0) model_->setText(0, c, t);
    }
    model_->refresh();
}

int FlexGrid::Rows() const { return model_->rows(); }

void FlexGrid::setRows(int n) {
    if (n < fixedRows_) throw GridError("rows below the fixed rows");
    model_->resize(n, model_->cols());
    applyWidths();
    row_ = std::min(row_, n - 1);
    rowSel_ = std::min(rowSel_, n - 1);
}

int FlexGrid::Cols() const { return model_->cols(); }

void FlexGrid::setCols(int n) {
    if (n < fixedCols_ || n < 1) throw GridError("columns below the fixed columns");
    model_->resize(model_->rows(), n);
    colTwips_.resize(std::size_t(n), 960);
    applyWidths();
    col_ = std::min(col_, n - 1);
    colSel_ = std::min(colSel_, n - 1);
}

void FlexGrid::setFixedRows(int n) {
    if (n < 0 || n >= Rows()) throw GridError("fixed rows must leave a row");
    fixedRows_ = n;
    horizontalHeader()->setVisible(n >= 1);
    model_->refresh();
    applyWidths();
}

void FlexGrid::setFixedCols(int n) {
    if (n < 0 || n >= Cols()) throw GridError("fixed columns must leave a column");
    fixedCols_ = n;
    model_->refresh();
}

void FlexGrid::checkCell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) throw GridError("subscript out of range");
}

QString FlexGrid::TextMatrix(int row, int col) const {
    checkCell(row, col);
    return model_->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    checkCell(row, col);
    model_->setText(row, col, text);
}

int FlexGrid::ColWidth(int col) const {
    checkCell(0, col);
    return colTwips_[std::size_t(col)];
}

void FlexGrid::setColWidth(int col, int twips) {
    checkCell(0, col);
    colTwips_[std::size_t(col)] = twips;
    setColumnWidth(col, ui::twips(twips));
}

void FlexGrid::applyWidths() {
    for (int c = 0; c < Cols(); ++c) setColumnWidth(c, ui::twips(colTwips_[std::size_t(c)]));
}

int FlexGrid::RowHeight(int row) const {
    checkCell(row, 0);
    if (row < model_->headerRows()) return int(ui::toTwips(horizontalHeader()->height()) + 0.5);
    const int px = verticalHeader()->sectionSize(row - model_->headerRows());
    return px == ui::twips(defaultRowTwips_) ? defaultRowTwips_ : int(ui::toTwips(px) + 0.5);
}

void FlexGrid::setRowHeight(int row, int twips) {
    // -1: every row, and the rows still to come
    if (row == -1) {
        defaultRowTwips_ = twips;
        verticalHeader()->setDefaultSectionSize(ui::twips(twips));
        for (int r = 0; r < model_->rowCount(); ++r)
            if (verticalHeader()->sectionSize(r) != ui::twips(twips)) verticalHeader()->resizeSection(r, ui::twips(twips));
        if (model_->headerRows()) horizontalHeader()->setFixedHeight(ui::twips(twips));
        return;
    }
    checkCell(row, 0);
    if (row < model_->headerRows()) {
        horizontalHeader()->setFixedHeight(ui::twips(twips));
        return;
    }
    const int r = row - model_->headerRows();
    if (verticalHeader()->sectionSize(r) != ui::twips(twips)) verticalHeader()->resizeSection(r, ui::twips(twips));
}

int FlexGrid::ColAlignment(int col) const {
    checkCell(0, col);
    return model_->alignments[std::size_t(col)];
}

void FlexGrid::setColAlignment(int col, int alignment) {
    checkCell(0, col);
    model_->alignments[std::size_t(col)] = alignment;
    if (redraw_) model_->refresh();
}

void FlexGrid::AddItem(const QString& text, int index) {
    const int at = index < 0 ? Rows() : index;
    if (at < 0 || at > Rows()) throw GridError("subscript out of range");
    model_->insertRow(at, text);
}

void FlexGrid::RemoveItem(int row) {
    checkCell(row, 0);
    if (row < fixedRows_) throw GridError("a fixed row cannot be removed");
    if (Rows() - fixedRows_ <= 1) throw GridError("the last non-fixed row cannot be removed");
    model_->removeRow(row);
    row_ = std::min(row_, Rows() - 1);
    rowSel_ = std::min(rowSel_, Rows() - 1);
}

void FlexGrid::Clear() { model_->clearTexts(); }

int FlexGrid::TopRow() const {
    const int r = rowAt(0);
    return (r < 0 ? 0 : r) + model_->headerRows();
}

void FlexGrid::setTopRow(int row) {
    checkCell(row, 0);
    const int r = std::max(0, row - model_->headerRows());
    verticalScrollBar()->setValue(r);
}

void FlexGrid::setRow(int r) {
    checkCell(r, col_);
    row_ = rowSel_ = r;
    syncSelection();
}
void FlexGrid::setCol(int c) {
    checkCell(row_, c);
    col_ = colSel_ = c;
    syncSelection();
}
void FlexGrid::setRowSel(int r) {
    checkCell(r, col_);
    rowSel_ = r;
    syncSelection();
}
void FlexGrid::setColSel(int c) {
    checkCell(row_, c);
    colSel_ = c;
    syncSelection();
}

namespace {
// set while the grid moves the view's selection itself
bool syncing = false;
} // namespace

void FlexGrid::syncSelection() {
    if (!redraw_) return;
    const int hr = model_->headerRows();
    const int r1 = std::min(row_, rowSel_) - hr, r2 = std::max(row_, rowSel_) - hr;
    const int c1 = std::min(col_, colSel_), c2 = std::max(col_, colSel_);
    if (r2 < 0) return;
    syncing = true;
    // moving the current cell never scrolls the grid (TopRow stays)
    const int top = verticalScrollBar()->value(), leftEdge = horizontalScrollBar()->value();
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    const QModelIndex current = model_->index(std::max(0, row_ - hr), col_);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(model_->index(std::max(0, r1), c1), model_->index(r2, c2)),
                             QItemSelectionModel::ClearAndSelect);
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(leftEdge);
    setAutoScroll(autoScrolls);
    syncing = false;
}

void FlexGrid::takeViewCell() {
    if (syncing) return;
    const QModelIndex i = currentIndex();
    if (!i.isValid()) return;
    row_ = rowSel_ = i.row() + model_->headerRows();
    col_ = colSel_ = i.column();
}

void FlexGrid::formatRange(const std::function<void(int, int)>& each) {
    if (fillStyle_ == flexFillRepeat) {
        for (int r = std::min(row_, rowSel_); r <= std::max(row_, rowSel_); ++r) each(r, r);
    } else {
        each(row_, -1);
    }
}

void FlexGrid::setCellBackColor(qint64 vbColour) {
    const QColor c = ui::vbColor(vbColour);
    const bool single = fillStyle_ != flexFillRepeat;
    const int c1 = single ? col_ : std::min(col_, colSel_), c2 = single ? col_ : std::max(col_, colSel_);
    formatRange([&](int r, int) { model_->setFormat(r, c1, c2, &c, -1); });
    if (redraw_) viewport()->update();
}

qint64 FlexGrid::CellBackColor() const {
    const FlexGridModel::Format* f = model_->formatAt(row_, col_);
    return f && f->back.isValid() ? ui::toVbColor(f->back) : 0;
}

void FlexGrid::setCellAlignment(int alignment) {
    const bool single = fillStyle_ != flexFillRepeat;
    const int c1 = single ? col_ : std::min(col_, colSel_), c2 = single ? col_ : std::max(col_, colSel_);
    formatRange([&](int r, int) { model_->setFormat(r, c1, c2, nullptr, alignment); });
    if (redraw_) {
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
}

int FlexGrid::CellAlignment() const {
    const FlexGridModel::Format* f = model_->formatAt(row_, col_);
    return f && f->alignment >= 0 ? f->alignment : model_->alignments[std::size_t(col_)];
}

void FlexGrid::setRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    setUpdatesEnabled(on);
    if (on) {
        // rows changed silently while repainting was off
        model_->refresh();
        applyWidths();
        syncSelection();
    }
}

bool FlexGrid::WordWrap() const { return model_->wrap; }

void FlexGrid::setWordWrap(bool on) {
    model_->wrap = on;
    QTableView::setWordWrap(on);
}

void FlexGrid::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (onGotFocus) onGotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* e) {
    QTableView::focusOutEvent(e);
    if (onLostFocus) onLostFocus();
}

void FlexGrid::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    if (wheelPaging_ && (dy == 120 || dy == -120) && e->modifiers() == Qt::NoModifier && e->buttons() == Qt::NoButton) {
        QKeyEvent key(QEvent::KeyPress, dy < 0 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(this, &key);
        e->accept();
        return;
    }
    QTableView::wheelEvent(e);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (!sel.isEmpty()) {
        int r2 = row_, c2 = col_;
        for (const QModelIndex& i : sel) {
            const int r = i.row() + model_->headerRows();
            if (std::abs(r - row_) > std::abs(r2 - row_)) r2 = r;
            if (std::abs(i.column() - col_) > std::abs(c2 - col_)) c2 = i.column();
        }
        rowSel_ = r2;
        colSel_ = c2;
    }
    if (onClick) onClick();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    if (onDblClick) onDblClick();
}

} // namespace ui
