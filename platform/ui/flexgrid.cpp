/*
 * Shows a table in a Qt view under the conventions of a VB grid: rows are counted with the fixed
 * ones, sizes are in twips, and a current cell and an opposite corner mark the selection. FlexGrid
 * checks arguments and keeps sizes and positions, FlexGridModel holds texts and formats, and
 * FlexHeader paints the fixed rows, which the view itself never sees. Grid row r is therefore view
 * row r minus the fixed rows, a shift that runs through the code. Texts are either held cell by
 * cell or asked of a row source covering one block of rows. While Redraw is off, changes to texts,
 * formats, selection and merging are stored without updating the view, and switching it on brings
 * the view up to date.
 */
#include "platform/ui/flexgrid.h"

#include "platform/ui/twips.h"
#include "platform/ui/vbevents.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Splits a VB alignment number into its two directions: each group of three shares a horizontal
// side, and the remainder by three picks top, centre or bottom. So 5 falls in the group 3 to 5,
// centred, and 5 % 3 = 2 puts it at the bottom. General alignment is left and vertically centred.
Qt::Alignment qtAlignment(int a) {
    Qt::Alignment h = a <= 2 || a == flexAlignGeneral ? Qt::AlignLeft : a <= 5 ? Qt::AlignHCenter : Qt::AlignRight;
    const int v = a == flexAlignGeneral ? 1 : a % 3;
    return h | (v == 0 ? Qt::AlignTop : v == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
}

// Rounds to a whole pixel before converting, so the result is the twips of a size the screen can
// show, then rounds again to whole twips.
int roundedTwips(double pixels) { return int(std::lround(ui::toTwips(int(std::lround(pixels))))); }

} // namespace

// ---------------------------------------------------------------------------------------
// The header: every fixed row, each cell drawn as a header section, merged areas as one.

class FlexHeader : public QHeaderView {
public:
    explicit FlexHeader(FlexGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}
    // The height one header row takes of itself (the font's line and the style's margins).
    int naturalRowHeight() const { return QHeaderView::sizeHint().height(); }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(viewport());
        const int fixed = grid_->FixedRows();
        const int cols = grid_->Cols();
        // Running tops with one entry more than there are rows, so any span of rows has its height
        // as a difference. Heights of 20 and 30 give 0, 20, 50, and an area over both rows is 50 -
        // 0 high.
        std::vector<int> top(std::size_t(fixed) + 1, 0);
        for (int r = 0; r < fixed; ++r) top[std::size_t(r) + 1] = top[std::size_t(r)] + grid_->fixedRowPixels(r);
        for (int r = 0; r < fixed; ++r) {
            for (int c = 0; c < cols; ++c) {
                const FlexCellRange m = grid_->MergedRange(r, c);
                if (m.row1 != r || m.col1 != c) continue;   // drawn with its area's first cell
                int width = 0;
                // Widths are summed over the area's columns, since the header's sections know
                // nothing of merging. An area whose columns all have width 0 is skipped below.
                for (int k = m.col1; k <= m.col2; ++k) width += sectionSize(k);
                if (width <= 0) continue;
                const QRect rect(sectionViewportPosition(m.col1), top[std::size_t(m.row1)], width,
                                 top[std::size_t(m.row2) + 1] - top[std::size_t(m.row1)]);
                if (!rect.intersects(e->rect())) continue;
                paintCell(p, rect, r, c);
            }
        }
    }

private:
    // Draws one cell, or a whole merged area, with the text and format of its first cell.
    void paintCell(QPainter& p, const QRect& rect, int r, int c) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = c;
        opt.text = grid_->gridModel()->text(r, c);
        const FlexGridModel::Format* f = grid_->gridModel()->formatAt(r, c);
        const auto& aligns = grid_->gridModel()->alignments;
        // A cell's own alignment wins when it is 0 or more; a format made only for a colour
        // carries -1 and leaves the choice to the column.
        const int a = f && f->alignment >= 0 ? f->alignment : c < int(aligns.size()) ? aligns[std::size_t(c)] : flexAlignGeneral;
        opt.textAlignment = qtAlignment(a);
        opt.position = QStyleOptionHeader::Middle;
        opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        // The colour goes between section and label: earlier the section would cover it, later it
        // would cover the text. One pixel is left free at the right and bottom so the section's
        // edge still shows.
        if (f && f->back.isValid()) p.fillRect(rect.adjusted(0, 0, -1, -1), f->back);
        style()->drawControl(QStyle::CE_HeaderLabel, &opt, &p, this);
    }
    FlexGrid* grid_;
};

// ---------------------------------------------------------------------------------------
// The model

int FlexGridModel::headerRows() const { return grid_->FixedRows(); }

// Counts only the rows below the fixed ones, as the header paints those. A valid parent gets 0
// because a table's cells have no children.
int FlexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, rows() - headerRows());
}

int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

// Searches the row's ranges from the newest back, so where two overlap the later one wins. The
// pointer leads into the row's list and holds only until the formats change.
const FlexGridModel::Format* FlexGridModel::formatAt(int r, int c) const {
    auto it = formats_.constFind(r);
    if (it == formats_.constEnd()) return nullptr;
    for (auto f = it->rbegin(); f != it->rend(); ++f)
        if (c >= f->c1 && c <= f->c2) return &*f;
    return nullptr;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // From here on r is a grid row, as texts and formats are stored by grid row.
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
        const QColor back = backAt(r, c);
        if (back.isValid()) return back;
        // Cells without a colour of their own take the button colour in the fixed columns, so they
        // look like part of the frame. An invalid variant leaves the view its normal background.
        if (r < grid_->FixedRows() || c < grid_->FixedCols()) return QApplication::palette().color(QPalette::Button);
        return {};
    }
    default: return {};
    }
}

// Answers for grid row 0 only, the one header row a Qt model can describe. FlexHeader paints the
// fixed rows from text() and formatAt() directly.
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

// Looks in three places: the held cells for rows outside the source's block, then a text set over
// a source row, then the source itself. With the source gone but its rows kept, as after
// clearTexts, the answer is empty.
QString FlexGridModel::text(int r, int c) const {
    if (!inSource(r)) return cells_[at(r) + std::size_t(c)];
    if (!sourceSet_.isEmpty())
        if (const auto it = sourceSet_.constFind(cellKey(r, c)); it != sourceSet_.cend()) return *it;
    return source_ ? source_->text(r, c) : QString();
}

// A colour set on the cell wins over the band the source gives its row; an invalid colour means
// neither has one.
QColor FlexGridModel::backAt(int r, int c) const {
    const Format* f = formatAt(r, c);
    if (f && f->back.isValid()) return f->back;
    return inSource(r) && source_ ? source_->back(r, c) : QColor();
}

void FlexGridModel::setText(int r, int c, const QString& t) {
    // A source is read only, so a text written to one of its rows is kept aside under the cell's
    // key and found first by text().
    if (inSource(r)) sourceSet_.insert(cellKey(r, c), t);
    else cells_[at(r) + std::size_t(c)] = t;
    // No signal while repainting is off; setRedraw refreshes the whole model when it comes back
    // on.
    if (!grid_->Redraw()) return;
    if (r < headerRows()) emit headerDataChanged(Qt::Horizontal, c, c);
    else emit dataChanged(index(r - headerRows(), c), index(r - headerRows(), c));
}

// Writes a block of rows, moving the strings out of the lists, and sends one signal for the block
// instead of one per cell. Row numbers are not checked here; setTextRows does that first. Texts
// past the last column are dropped.
void FlexGridModel::setTexts(int r, int c, std::vector<QStringList>&& rows) {
    if (rows.empty()) return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList& texts = rows[i];
        const int row = r + int(i);
        if (inSource(row)) {
            for (int k = 0; k < texts.size() && c + k < cols_; ++k) sourceSet_.insert(cellKey(row, c + k), std::move(texts[k]));
            continue;
        }
        const std::size_t first = at(row) + std::size_t(c);
        for (int k = 0; k < texts.size() && c + k < cols_; ++k) cells_[first + std::size_t(k)] = std::move(texts[k]);
    }
    if (!grid_->Redraw()) return;
    const int last = r + int(rows.size()) - 1;
    // A block may begin in the fixed rows and end below them, so both signals can be due. The
    // second starts at the first row the view knows.
    if (r < headerRows()) emit headerDataChanged(Qt::Horizontal, c, cols_ - 1);
    if (last >= headerRows())
        emit dataChanged(index(std::max(r, headerRows()) - headerRows(), c), index(last - headerRows(), cols_ - 1));
}

// Changes the size while keeping the texts, set texts and formats that still fit. Source rows cut
// off at the end are dealt with first, as the number of held rows follows from how many the source
// keeps.
void FlexGridModel::resize(int rows, int cols) {
    // Rows added below keep the view where it is (a list that grows as it is read); anything
    // else starts the view afresh.
    const int before = this->rows(), hr = headerRows();
    // Counts as growth only with the same columns and at least the fixed rows already there;
    // otherwise the range for the insert signal would not be one the view knows.
    const bool grows = cols == cols_ && before >= hr && rows > before;
    // In view rows: with 1 fixed row, going from 5 rows to 8 announces rows 4 to 6.
    if (grows) beginInsertRows(QModelIndex(), before - hr, rows - hr - 1);
    else beginResetModel();
    // True when the new end falls inside or before the source's block. With the block starting at
    // row 10 and 100 rows long, a cut to 50 rows keeps 40 of them and the 10 held rows above; a
    // cut to 5 keeps none and 5 held rows.
    if (sourceCount_ > 0 && rows < sourceFirst_ + sourceCount_) {
        // the source keeps the rows that stay; the rows held after it all go
        const int keep = std::max(0, rows - sourceFirst_);
        // The key has the row above its low 16 bits and the column in them, so the shift gives
        // back the grid row. Texts set on rows that go are dropped with them.
        for (auto it = sourceSet_.begin(); it != sourceSet_.end();)
            it = int(it.key() >> 16) >= sourceFirst_ + keep ? sourceSet_.erase(it) : ++it;
        // The old column count is right here, as the cells are still laid out by it; a change of
        // columns comes further down.
        cells_.resize(std::size_t(std::min(sourceFirst_, rows)) * std::size_t(cols_));
        sourceCount_ = keep;
        if (keep == 0) {
            source_.reset();
            sourceFirst_ = 0;
            sourceSet_.clear();
        }
    }
    // cells_ holds only rows outside the source's block, so its size is the total less the
    // source's rows.
    const int held = rows - sourceCount_;
    if (cols == cols_) {
        // Rows only: the texts keep their places and the storage is reused, so emptying a
        // large grid and filling it again allocates nothing.
        cells_.resize(std::size_t(held) * cols);
    } else {
        // With another column count every row starts at another place in the flat storage, so the
        // cells are moved one by one. From 3 columns to 5, the first cell of row 2 goes from 6 to
        // 10.
        std::vector<QString> next(std::size_t(held) * cols);
        const int keepRows = std::min(held, int(cells_.size() / std::size_t(cols_))), keepCols = std::min(cols, cols_);
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c) next[std::size_t(r) * cols + c] = std::move(cells_[std::size_t(r) * cols_ + c]);
        cells_ = std::move(next);
        cols_ = cols;
        // The low 16 bits are the column: texts set on source rows go when their column does.
        for (auto it = sourceSet_.begin(); it != sourceSet_.end();)
            it = int(it.key() & 0xFFFF) >= cols ? sourceSet_.erase(it) : ++it;
    }
    alignments.resize(std::size_t(cols), flexAlignGeneral);
    for (auto it = formats_.begin(); it != formats_.end();)
        it = it.key() >= rows ? formats_.erase(it) : ++it;
    if (grows) endInsertRows();
    else endResetModel();
}

// Turns the source's rows into held ones with the same texts, so that the code after it can
// insert, remove or replace rows anywhere. The row count does not change. It costs a string per
// cell, which is why callers avoid it when the block can stay.
void FlexGridModel::takeInSource() {
    if (sourceCount_ == 0) return;
    std::vector<QString> texts(std::size_t(sourceCount_) * std::size_t(cols_));
    for (int i = 0; i < sourceCount_; ++i) {
        const int r = sourceFirst_ + i;
        for (int c = 0; c < cols_; ++c) texts[std::size_t(i) * cols_ + c] = text(r, c);
        // the bands become cell formats, run by run
        if (!source_) continue;
        for (int c = 0; c < cols_;) {
            // A cell that already has a format is passed over, so the formats made here for the
            // bands do not cover one that was set.
            const QColor back = formatAt(r, c) ? QColor() : source_->back(r, c);
            // Neighbouring cells of one colour share a format: colours A, A, B over columns 0 to 2
            // become one range 0-1 and one range 2-2.
            int end = c + 1;
            while (back.isValid() && end < cols_ && !formatAt(r, end) && source_->back(r, end) == back) ++end;
            if (back.isValid()) setFormat(r, c, end - 1, &back, -1);
            c = end;
        }
    }
    // The held rows above the block come first in cells_, so the block belongs right after them:
    // starting at row 2 with 3 columns, at cell 6. The rows held after it move back.
    const auto from = cells_.begin() + std::ptrdiff_t(sourceFirst_) * cols_;
    cells_.insert(from, std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
    // Only now may the source go, as text() and back() were still reading it above.
    source_.reset();
    sourceFirst_ = sourceCount_ = 0;
    sourceSet_.clear();
}

// Lets a source answer for the rows from first on, adding rows when the block ends past the last
// one. With 10 rows, 1 of them fixed, first 1 and count 100, view rows 9 to 99 are announced, the
// 9 held rows below the fixed one are erased, and the total becomes 101.
void FlexGridModel::setSource(int first, int count, std::shared_ptr<const FlexRowSource> source) {
    const int before = rows(), end = first + count, hr = headerRows();
    // rows past the last are added as the source's, holding no texts
    const bool grows = end > before;
    if (grows) beginInsertRows(QModelIndex(), before - hr, end - 1 - hr);
    // The same source at the same place with no fewer rows simply goes on, keeping texts set over
    // it. Anything else first turns the old block into held rows, which also sets sourceCount_ to
    // 0 for the sum below.
    if (!(source && source == source_ && first == sourceFirst_ && count >= sourceCount_)) {
        takeInSource();
        source_ = std::move(source);
        sourceFirst_ = first;
    }
    // the held rows that join the source's: right where the source's end
    const int joining = std::min(end, before) - (sourceFirst_ + sourceCount_);
    // Held rows now covered by the block are erased, as a row must be either held or the source's.
    // When a block of 100 rows just grows at the end of the grid, there are none.
    if (joining > 0) {
        const auto from = cells_.begin() + std::ptrdiff_t(sourceFirst_) * cols_;
        cells_.erase(from, from + std::ptrdiff_t(joining) * cols_);
    }
    sourceCount_ = count;
    if (grows) endInsertRows();
    // Rows that were there before may show other texts now; the added ones were announced by the
    // insertion.
    if (grid_->Redraw() && std::min(end, before) > first)
        emit dataChanged(index(first - hr, 0), index(std::min(end, before) - 1 - hr, cols_ - 1));
}

// Inserts a row before the given one, or at the end when row equals the row count. Texts come from
// the tab-separated parts: parts past the last column are dropped and cells without a part stay
// empty.
void FlexGridModel::insertRow(int row, QStringView text) {
    // A row inserted at or above the block's end would split or shift it. With a block over rows 1
    // to 100, inserting at 101 leaves it alone, while inserting at 50 takes it in.
    if (sourceCount_ > 0 && row < sourceFirst_ + sourceCount_) takeInSource();
    // Fixed rows are unknown to the view, so inserting among them is not announced as an
    // insertion.
    const bool signal = grid_->Redraw() && row >= headerRows();
    if (signal) beginInsertRows(QModelIndex(), row - headerRows(), row - headerRows());
    const bool append = row == rows();
    const auto first = std::ptrdiff_t(append ? cells_.size() : at(row));
    if (append) cells_.resize(cells_.size() + std::size_t(cols_));
    else cells_.insert(cells_.begin() + first, std::size_t(cols_), QString());
    // the row's cells straight from the tab-separated text, no list in between
    int c = 0;
    for (QStringView part : text.tokenize(QLatin1Char('\t'))) {
        if (c >= cols_) break;
        cells_[std::size_t(first) + std::size_t(c++)] = part.toString();
    }
    // Formats are stored under their row number, so those at or below the new row move down one:
    // inserting at 5 moves the format of row 5 to 6 and leaves that of row 4.
    if (!append && !formats_.isEmpty()) {
        QHash<int, std::vector<Format>> moved;
        for (auto it = formats_.begin(); it != formats_.end(); ++it) moved.insert(it.key() >= row ? it.key() + 1 : it.key(), it.value());
        formats_ = std::move(moved);
    }
    if (signal) endInsertRows();
}

// Counterpart of insertRow: the row's cells and formats go, and formats below it move up one. A
// source is taken in when the row lies in or above its block. The caller checks that the row may
// go.
void FlexGridModel::removeRow(int r) {
    if (sourceCount_ > 0 && r < sourceFirst_ + sourceCount_) takeInSource();
    const bool signal = grid_->Redraw() && r >= headerRows();
    if (signal) beginRemoveRows(QModelIndex(), r - headerRows(), r - headerRows());
    const auto first = cells_.begin() + std::ptrdiff_t(at(r));
    cells_.erase(first, first + cols_);
    if (!formats_.isEmpty()) {
        QHash<int, std::vector<Format>> moved;
        for (auto it = formats_.begin(); it != formats_.end(); ++it)
            if (it.key() != r) moved.insert(it.key() > r ? it.key() - 1 : it.key(), it.value());
        formats_ = std::move(moved);
    }
    if (signal) endRemoveRows();
}

// Empties the texts but leaves row count, formats and alignments as they are. Dropping the source
// while keeping sourceCount_ is what leaves its rows in place, and text() gives them an empty
// string.
void FlexGridModel::clearTexts() {
    for (QString& s : cells_) s.clear();
    // the source's rows stay, empty
    source_.reset();
    // Texts set over source rows are looked up before the source, so they would still show if they
    // stayed.
    sourceSet_.clear();
    if (grid_->Redraw()) refresh();
}

// Sets a colour, an alignment or both on a range of columns in one row. A null back or a negative
// alignment leaves that part unchanged. It sends no signal; FlexGrid repaints.
void FlexGridModel::setFormat(int r, int c1, int c2, const QColor* back, int alignment) {
    std::vector<Format>& list = formats_[r];
    auto same = std::find_if(list.begin(), list.end(), [&](const Format& f) { return f.c1 == c1 && f.c2 == c2; });
    if (same == list.end()) {
        // a new range starts from what its first cell shows now
        Format f{c1, c2, QColor(), -1};
        // A new range covers older ones completely, so it takes over what they gave: centring
        // column 2 of a red range 0-4 keeps it red. The values are copied before push_back, which
        // may move the list that under points into.
        if (const Format* under = formatAt(r, c1)) f = {c1, c2, under->back, under->alignment};
        list.push_back(f);
        same = list.end() - 1;
    }
    if (back) same->back = *back;
    if (alignment >= 0) same->alignment = alignment;
}

// ---------------------------------------------------------------------------------------
// The grid

FlexGridModel::FlexGridModel(FlexGrid* grid) : QAbstractTableModel(grid), grid_(grid), cells_(4) {}

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this)), header_(new FlexHeader(this)) {
    setHorizontalHeader(header_);
    setModel(model_);
    // Hidden, yet still in use: its sections hold the heights of the rows below the fixed ones.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Section sizes may go down to one pixel, so small heights and widths set in code are not
    // raised to the style's own minimum.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control, so that the buttons beside a grid are reached
    // by the keyboard; the arrows move between cells
    setTabKeyNavigation(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Sizes the model before the grid's own column list is filled, so both start with two columns.
    model_->resize(2, 2);
    colTwips_.assign(2, 960);
    applyWidths();
    verticalHeader()->setDefaultSectionSize(ui::twips(defaultRowTwips_));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int px) {
        // a width the user drags keeps its twips; one set in code already holds them
        if (c < int(colTwips_.size()) && ui::twips(colTwips_[std::size_t(c)]) != px) colTwips_[std::size_t(c)] = int(ui::toTwips(px) + 0.5);
    });
    // Must follow setModel, which creates the selection model. This is how mouse and arrow keys
    // reach row_ and col_.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { takeViewCell(); });
    fixedRowTwips_.assign(1, 0);
    updateHeaderHeight();
    // Without tracking, Qt sends moves only while a button is held, and onMouseMove would miss the
    // rest.
    viewport()->setMouseTracking(true);
    header_->viewport()->setMouseTracking(true);
    // The header is a widget of its own and its mouse events do not pass the grid's handlers, so
    // they are picked up in eventFilter.
    header_->viewport()->installEventFilter(this);
    auto scrolled = [this] {
        if (onScroll) onScroll();
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

FlexGrid::~FlexGrid() = default;

// Sets columns, alignments and titles from parts separated by bars: "<Name|^Count|>Price" makes
// three columns aligned left, centred and right. The mark is cut off the title. A part without a
// mark is left-aligned and keeps its first character.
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
        // Titles go to row 0 only while it is a fixed row; otherwise it holds data and is left
        // alone.
        if (Rows() > 0 && fixedRows_ > 0) model_->setText(0, c, t);
    }
    model_->refresh();
    mergesChanged();
}

int FlexGrid::Rows() const { return model_->rows(); }

void FlexGrid::setRows(int n) {
    if (n < fixedRows_) throw GridError("rows below the fixed rows");
    model_->resize(n, model_->cols());
    // colTwips_ is the record of the widths, so they are applied to the view again after the model
    // has changed.
    applyWidths();
    // The current cell and the other corner are pulled back into the grid, as later calls use them
    // as indexes.
    row_ = std::min(row_, n - 1);
    rowSel_ = std::min(rowSel_, n - 1);
    mergesChanged();
}

int FlexGrid::Cols() const { return model_->cols(); }

void FlexGrid::setCols(int n) {
    if (n < fixedCols_ || n < 1) throw GridError("columns below the fixed columns");
    model_->resize(model_->rows(), n);
    // New columns start 960 twips wide; those that stay keep their width.
    colTwips_.resize(std::size_t(n), 960);
    applyWidths();
    col_ = std::min(col_, n - 1);
    colSel_ = std::min(colSel_, n - 1);
    mergesChanged();
}

// Moves the border between header and view. The rows keep their numbers and texts, but each view
// row now stands for another grid row, so the model is refreshed before widths and header height
// are set again.
void FlexGrid::setFixedRows(int n) {
    if (n < 0 || n >= Rows()) throw GridError("fixed rows must leave a row");
    fixedRows_ = n;
    // At least one entry stays, so the height of row 0 is kept while there are no fixed rows.
    fixedRowTwips_.resize(std::size_t(std::max(n, 1)), 0);
    horizontalHeader()->setVisible(n >= 1);
    model_->refresh();
    applyWidths();
    updateHeaderHeight();
    mergesChanged();
}

void FlexGrid::setFixedCols(int n) {
    if (n < 0 || n >= Cols()) throw GridError("fixed columns must leave a column");
    fixedCols_ = n;
    model_->refresh();
    mergesChanged();
}

// The common bounds check, throwing GridError. Methods that concern only a row or a column pass 0
// for the other index.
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
    // The header is repainted as a whole, since one text can change the extent of a merged area.
    if (row < model_->headerRows() && redraw_) header_->viewport()->update();
    mergesChanged();
}

void FlexGrid::setTextRows(int row, int col, std::vector<QStringList> rows) {
    if (rows.empty()) return;
    checkCell(row, col);
    // With the first and last row inside the grid, those between are too, which setTexts relies
    // on.
    checkCell(row + int(rows.size()) - 1, col);
    const bool header = row < model_->headerRows();
    model_->setTexts(row, col, std::move(rows));
    if (header && redraw_) header_->viewport()->update();
    mergesChanged();
}

void FlexGrid::setRowSource(int first, int count, std::shared_ptr<const FlexRowSource> source) {
    // first may equal Rows(), which adds the block at the end. Fixed rows stay out of a source, so
    // their texts are held cells.
    if (count < 1 || first < fixedRows_ || first > Rows()) throw GridError("source rows must lie below the fixed rows");
    model_->setSource(first, count, std::move(source));
    applyWidths();
    mergesChanged();
}

QString FlexGrid::Text() const { return TextMatrix(row_, col_); }

void FlexGrid::setText(const QString& text) { setTextMatrix(row_, col_, text); }

int FlexGrid::ColWidth(int col) const {
    checkCell(0, col);
    return colTwips_[std::size_t(col)];
}

void FlexGrid::setColWidth(int col, int twips) {
    checkCell(0, col);
    // Recorded before the section is resized, so the sectionResized handler finds a matching width
    // and keeps the exact twips instead of converting the pixels back.
    colTwips_[std::size_t(col)] = twips;
    setColumnWidth(col, ui::twips(twips));
}

// Makes a column wide enough for the text in the grid's font, and never narrower. The margins
// allow for the focus frame and a pixel on each side plus two more: a frame margin of 2 gives 2 *
// 3 + 2 = 8 pixels. Rounding up keeps the last character from being cut.
void FlexGrid::widenToShow(int col, const QString& text) {
    const int width = QFontMetrics(font()).horizontalAdvance(text);
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    const int needed = int(std::ceil(ui::toTwips(width + margins)));
    if (ColWidth(col) < needed) setColWidth(col, needed);
}

void FlexGrid::applyWidths() {
    for (int c = 0; c < Cols(); ++c) setColumnWidth(c, ui::twips(colTwips_[std::size_t(c)]));
}

// Height of a fixed row: the one set, or the header's natural height when that is 0 or less, but
// not below the row minimum.
int FlexGrid::fixedRowPixels(int row) const {
    const int set = row < int(fixedRowTwips_.size()) ? fixedRowTwips_[std::size_t(row)] : 0;
    const int own = set > 0 ? ui::twips(set) : header_->naturalRowHeight();
    return std::max(own, ui::twips(rowHeightMin_));
}

void FlexGrid::updateHeaderHeight() {
    if (fixedRows_ == 1 && fixedRowTwips_[0] == 0 && rowHeightMin_ == 0) {
        // one row of the header's own height, as a plain header has
        header_->setMinimumHeight(0);
        // Both limits are opened again because setFixedHeight below sets both; otherwise the
        // header would stay at an earlier height.
        header_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        int h = 0;
        for (int r = 0; r < fixedRows_; ++r) h += fixedRowPixels(r);
        header_->setFixedHeight(h);
    }
    if (redraw_) header_->viewport()->update();
}

// Gives back the twips that were set where they are known, as pixels alone lose precision: 250
// twips shown as 17 pixels of 15 twips would read back as 255.
int FlexGrid::RowHeight(int row) const {
    checkCell(row, 0);
    if (row < model_->headerRows()) {
        const int set = fixedRowTwips_[std::size_t(row)];
        return set > 0 && set >= rowHeightMin_ ? set : roundedTwips(fixedRowPixels(row));
    }
    const int px = verticalHeader()->sectionSize(row - model_->headerRows());
    const int shown = std::max(defaultRowTwips_, rowHeightMin_);
    // A row showing the default height answers with the default's exact twips; another height is
    // worked out from its pixels.
    return px == ui::twips(shown) ? shown : roundedTwips(px);
}

void FlexGrid::setRowHeight(int row, int twips) {
    const int shown = std::max(twips, rowHeightMin_);
    // -1: every row, and the rows still to come
    if (row == -1) {
        // Stored without the minimum, which is applied on use, so lowering the minimum later
        // brings this height back.
        defaultRowTwips_ = twips;
        verticalHeader()->setDefaultSectionSize(ui::twips(shown));
        for (int r = 0; r < model_->rowCount(); ++r)
            if (verticalHeader()->sectionSize(r) != ui::twips(shown)) verticalHeader()->resizeSection(r, ui::twips(shown));
        std::fill(fixedRowTwips_.begin(), fixedRowTwips_.end(), twips);
        updateHeaderHeight();
        return;
    }
    checkCell(row, 0);
    if (row < model_->headerRows()) {
        fixedRowTwips_[std::size_t(row)] = twips;
        updateHeaderHeight();
        return;
    }
    const int r = row - model_->headerRows();
    if (verticalHeader()->sectionSize(r) != ui::twips(shown)) verticalHeader()->resizeSection(r, ui::twips(shown));
}

// Sets the least row height and adjusts the rows. With a default of 20 pixels and a new minimum of
// 30, rows at 20 and 25 go to 30 and one at 50 stays. Back at minimum 0, rows at 30 count as
// default rows and return to 20.
void FlexGrid::setRowHeightMin(int twips) {
    const int oldDefault = ui::twips(std::max(defaultRowTwips_, rowHeightMin_));
    rowHeightMin_ = std::max(0, twips);
    const int newDefault = ui::twips(std::max(defaultRowTwips_, rowHeightMin_));
    const int least = ui::twips(rowHeightMin_);
    // a new default size resizes every row, so the heights are taken first
    std::vector<int> before(std::size_t(model_->rowCount()));
    // Taken before setDefaultSectionSize, after which rows with a height of their own could not be
    // told from the others.
    for (int r = 0; r < model_->rowCount(); ++r) before[std::size_t(r)] = verticalHeader()->sectionSize(r);
    verticalHeader()->setDefaultSectionSize(newDefault);
    for (int r = 0; r < model_->rowCount(); ++r) {
        const int px = before[std::size_t(r)];
        const int to = px == oldDefault ? newDefault : std::max(px, least);
        if (verticalHeader()->sectionSize(r) != to) verticalHeader()->resizeSection(r, to);
    }
    updateHeaderHeight();
}

void FlexGrid::setAllowUserResizing(int mode) {
    allowUserResizing_ = mode;
    // the grid shows no row handles, so only columns can be dragged
    horizontalHeader()->setSectionResizeMode(mode == flexResizeColumns || mode == flexResizeBoth ? QHeaderView::Interactive
                                                                                                  : QHeaderView::Fixed);
}

// Relative to the grid, not the viewport, so a control placed over the cell can share the grid's
// coordinates. The value follows horizontal scrolling.
int FlexGrid::CellLeft() const {
    return roundedTwips(viewport()->geometry().x() + columnViewportPosition(col_));
}

int FlexGrid::CellTop() const {
    const int hr = model_->headerRows();
    if (row_ < hr) {
        // A fixed row has no section in the view, so its top is the header's plus the heights of
        // the rows above it.
        int y = header_->geometry().y();
        for (int r = 0; r < row_; ++r) y += fixedRowPixels(r);
        return roundedTwips(y);
    }
    return roundedTwips(viewport()->geometry().y() + rowViewportPosition(row_ - hr));
}

int FlexGrid::CellWidth() const { return colTwips_[std::size_t(col_)]; }

int FlexGrid::CellHeight() const { return RowHeight(row_); }

void FlexGrid::setFontName(const QString& family) {
    QFont f = font();
    f.setFamily(family);
    setFont(f);
    // The natural height of a header row depends on the font, so the header is measured again.
    updateHeaderHeight();
}

void FlexGrid::setFontSize(double points) {
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
    updateHeaderHeight();
}

// ---- merging -----------------------------------------------------------------------------

void FlexGrid::setMergeCells(int mode) {
    mergeCells_ = mode;
    mergesChanged();
}

// Rows past the end of the list do not merge; the list grows only when a flag is set.
bool FlexGrid::MergeRow(int row) const { return row >= 0 && row < int(mergeRows_.size()) && mergeRows_[std::size_t(row)]; }

void FlexGrid::setMergeRow(int row, bool on) {
    checkCell(row, 0);
    if (row >= int(mergeRows_.size())) mergeRows_.resize(std::size_t(row) + 1, false);
    mergeRows_[std::size_t(row)] = on;
    mergesChanged();
}

bool FlexGrid::MergeCol(int col) const { return col >= 0 && col < int(mergeCols_.size()) && mergeCols_[std::size_t(col)]; }

void FlexGrid::setMergeCol(int col, bool on) {
    checkCell(0, col);
    if (col >= int(mergeCols_.size())) mergeCols_.resize(std::size_t(col) + 1, false);
    mergeCols_[std::size_t(col)] = on;
    mergesChanged();
}

// Cells (row, col) and (row, other = col + 1) merge along their row.
bool FlexGrid::mergesHorizontally(int row, int col, int other) const {
    // The walk up stops at the border between fixed and other rows. With restricted columns, 1
    // fixed row and row 3, the pair must be equal in rows 3, 2 and 1; without the restriction row
    // 3 alone decides. Empty texts do not merge.
    const int rowLo = row < fixedRows_ ? 0 : fixedRows_;
    for (int r = row; r >= rowLo; --r) {
        const QString a = model_->text(r, col);
        if (!MergeRow(r) || a.isEmpty() || a != model_->text(r, other)) return false;
        // restricted columns: the cells above must merge too, up to the area's first row
        if (mergeCells_ != flexMergeRestrictColumns && mergeCells_ != flexMergeRestrictAll) return true;
    }
    return true;
}

// Cells (row, col) and (other = row + 1, col) merge down their column.
bool FlexGrid::mergesVertically(int row, int other, int col) const {
    const int colLo = col < fixedCols_ ? 0 : fixedCols_;
    const int colHi = col < fixedCols_ ? fixedCols_ - 1 : Cols() - 1;
    // True when the cell merges with neither neighbour in its row. Merging along the row has
    // priority, and without this test a cell could belong to two overlapping areas.
    auto alone = [&](int r, int c) {
        return !(c > colLo && mergesHorizontally(r, c - 1, c)) && !(c < colHi && mergesHorizontally(r, c, c + 1));
    };
    for (int c = col; c >= colLo; --c) {
        const QString a = model_->text(row, c);
        if (!MergeCol(c) || a.isEmpty() || a != model_->text(other, c) || !alone(row, c) || !alone(other, c)) return false;
        // restricted rows: the cells to the left must merge too, up to the area's first column
        if (mergeCells_ != flexMergeRestrictRows && mergeCells_ != flexMergeRestrictAll) return true;
    }
    return true;
}

// Finds the merged area around a cell by widening it pair by pair, first along the row and, only
// if nothing merged there, down the column. Each cell of an area gives the same range, so callers
// handle an area once, at its first cell. Areas do not cross from fixed to other rows or columns.
FlexCellRange FlexGrid::MergedRange(int row, int col) const {
    checkCell(row, col);
    FlexCellRange m{row, col, row, col};
    if (mergeCells_ == flexMergeNever) return m;
    const int rowLo = row < fixedRows_ ? 0 : fixedRows_, rowHi = row < fixedRows_ ? fixedRows_ - 1 : Rows() - 1;
    const int colLo = col < fixedCols_ ? 0 : fixedCols_, colHi = col < fixedCols_ ? fixedCols_ - 1 : Cols() - 1;
    while (m.col1 > colLo && mergesHorizontally(row, m.col1 - 1, m.col1)) --m.col1;
    while (m.col2 < colHi && mergesHorizontally(row, m.col2, m.col2 + 1)) ++m.col2;
    if (m.col1 != m.col2) return m;
    while (m.row1 > rowLo && mergesVertically(m.row1 - 1, m.row1, col)) --m.row1;
    while (m.row2 < rowHi && mergesVertically(m.row2, m.row2 + 1, col)) ++m.row2;
    return m;
}

// Called after changes that may alter merging. The header works out its areas while painting and
// needs only a repaint; the view needs spans, which are costly to find. One timer therefore covers
// a run of changes: a thousand texts set in a loop lead to one applySpans once control returns to
// the event loop.
void FlexGrid::mergesChanged() {
    if (mergeCells_ == flexMergeNever && !spansApplied_) return;
    if (!redraw_) return;   // applied when repainting comes back on
    header_->viewport()->update();
    if (spansPending_) return;
    spansPending_ = true;
    QTimer::singleShot(0, this, [this] { applySpans(); });
}

void FlexGrid::applySpans() {
    spansPending_ = false;
    if (spansApplied_) clearSpans();
    spansApplied_ = false;
    // Flags of fixed rows do not count here, as the header handles those rows. The offset is
    // limited to the list's size, which can be shorter than the fixed rows.
    const bool anyRow = std::any_of(mergeRows_.begin() + std::min<std::ptrdiff_t>(fixedRows_, std::ptrdiff_t(mergeRows_.size())),
                                    mergeRows_.end(), [](bool b) { return b; });
    const bool anyCol = std::any_of(mergeCols_.begin(), mergeCols_.end(), [](bool b) { return b; });
    // Leaves before the loop over every cell when nothing can merge.
    if (mergeCells_ == flexMergeNever || (!anyRow && !anyCol)) return;
    const int hr = model_->headerRows();
    for (int r = hr; r < Rows(); ++r) {
        for (int c = 0; c < Cols(); ++c) {
            const FlexCellRange m = MergedRange(r, c);
            // Skips cells inside an area another cell begins, and single cells, which need no
            // span.
            if (m.row1 != r || m.col1 != c || (m.row2 == r && m.col2 == c)) continue;
            setSpan(r - hr, c, m.row2 - m.row1 + 1, m.col2 - m.col1 + 1);
            spansApplied_ = true;
        }
    }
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

// A negative index adds the row at the end; any other inserts before that row, up to Rows(), which
// also means the end. The current cell keeps its row number, not its content.
void FlexGrid::AddItem(const QString& text, int index) {
    const int at = index < 0 ? Rows() : index;
    if (at < 0 || at > Rows()) throw GridError("subscript out of range");
    model_->insertRow(at, text);
    mergesChanged();
}

void FlexGrid::RemoveItem(int row) {
    checkCell(row, 0);
    if (row < fixedRows_) throw GridError("a fixed row cannot be removed");
    // At least one row below the fixed rows must stay.
    if (Rows() - fixedRows_ <= 1) throw GridError("the last non-fixed row cannot be removed");
    model_->removeRow(row);
    row_ = std::min(row_, Rows() - 1);
    rowSel_ = std::min(rowSel_, Rows() - 1);
    mergesChanged();
}

void FlexGrid::Clear() {
    model_->clearTexts();
    if (redraw_) header_->viewport()->update();
    mergesChanged();
}

int FlexGrid::TopRow() const {
    // rowAt gives -1 when no row lies at the top edge; the answer is then the first row below the
    // fixed ones.
    const int r = rowAt(0);
    return (r < 0 ? 0 : r) + model_->headerRows();
}

void FlexGrid::setTopRow(int row) {
    checkCell(row, 0);
    const int r = std::max(0, row - model_->headerRows());
    // The scroll bar counts rows because the constructor chose ScrollPerItem. It limits the value
    // to its range, so a row near the end may not reach the top.
    verticalScrollBar()->setValue(r);
}

void FlexGrid::setRow(int r) {
    checkCell(r, col_);
    // Moving the current cell also ends a selection of several rows. To select rows 2 to 6, set
    // the row first and then the other end with setRowSel.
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

// Copies the grid's current cell and selection to the view, with syncing set so that takeViewCell
// does not write the view's single cell back over them.
void FlexGrid::syncSelection() {
    if (!redraw_) return;
    const int hr = model_->headerRows();
    const int r1 = std::min(row_, rowSel_) - hr, r2 = std::max(row_, rowSel_) - hr;
    const int c1 = std::min(col_, colSel_), c2 = std::max(col_, colSel_);
    // The whole selection lies in the fixed rows, where the view has nothing to select.
    if (r2 < 0) return;
    syncing = true;
    // moving the current cell never scrolls the grid (TopRow stays)
    const int top = verticalScrollBar()->value(), leftEdge = horizontalScrollBar()->value();
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    // A current cell in a fixed row is shown on the view's first row, while row_ keeps the real
    // one.
    const QModelIndex current = model_->index(std::max(0, row_ - hr), col_);
    // NoUpdate moves only the current cell; the block is then selected in one step.
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(model_->index(std::max(0, r1), c1), model_->index(r2, c2)),
                             QItemSelectionModel::ClearAndSelect);
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(leftEdge);
    setAutoScroll(autoScrolls);
    syncing = false;
}

// Takes over a cell the user moved to, which also collapses the selection to it. With no current
// cell in the view, the old position stays.
void FlexGrid::takeViewCell() {
    if (syncing) return;
    const QModelIndex i = currentIndex();
    if (!i.isValid()) return;
    row_ = rowSel_ = i.row() + model_->headerRows();
    col_ = colSel_ = i.column();
}

// Runs the change for every selected row when the fill style is repeat, else only for the current
// row. The callers choose the columns by the same rule.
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
    // The -1 leaves the alignment of the cells as it is.
    formatRange([&](int r, int) { model_->setFormat(r, c1, c2, &c, -1); });
    if (redraw_) viewport()->update();
}

// Includes the band of a row source; a cell without a colour gives 0.
qint64 FlexGrid::CellBackColor() const {
    const QColor back = model_->backAt(row_, col_);
    return back.isValid() ? ui::toVbColor(back) : 0;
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

// Off lets many changes run without signals or painting. On rebuilds in order: the model first,
// then the widths and selection that sit on it, then the merging.
void FlexGrid::setRedraw(bool on) {
    if (on == redraw_) return;
    redraw_ = on;
    setUpdatesEnabled(on);
    if (on) {
        // rows changed silently while repainting was off
        model_->refresh();
        applyWidths();
        syncSelection();
        header_->viewport()->update();
        // Applied at once rather than by the timer, so the next paint already shows merged cells.
        if (mergeCells_ != flexMergeNever || spansApplied_) applySpans();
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

// With paging on, one plain wheel notch of 120 acts as a Page Up or Page Down key, passing through
// keyPressEvent. Finer steps, as touchpads send, or a held key or button scroll as usual.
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

// Sets the other corner of a mouse selection to the selected row and column farthest from the
// current cell: with the current row 2 and rows 2 to 6 selected, rowSel_ becomes 6. This comes
// before onClick, so the handler reads the finished selection.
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

void FlexGrid::reportMouse(QMouseEvent* e, QWidget* from, bool press) {
    const auto& handler = press ? onMouseDown : onMouseMove;
    if (!handler) return;
    // Positions from header and viewport are both turned into grid coordinates, so a handler can
    // use them without knowing where they came from.
    const QPoint at = from->mapTo(this, e->position().toPoint());
    // A press reports the button that went down, a move all the buttons held.
    handler(vbButton(press ? Qt::MouseButtons(e->button()) : e->buttons()), vbShift(e->modifiers()), ui::toTwips(at.x()),
            ui::toTwips(at.y()));
}

void FlexGrid::mousePressEvent(QMouseEvent* e) {
    // the current cell moves first, so the handler reads the cell under the pointer
    QTableView::mousePressEvent(e);
    reportMouse(e, viewport(), true);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e) {
    QTableView::mouseMoveEvent(e);
    reportMouse(e, viewport(), false);
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    // the fixed rows report the pointer as the rows below do
    if (watched == header_->viewport() && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress))
        reportMouse(static_cast<QMouseEvent*>(event), header_->viewport(), event->type() == QEvent::MouseButtonPress);
    // The event is only observed, not consumed, so the header can still use it to drag a column.
    return QTableView::eventFilter(watched, event);
}

// Offers the character to onKeyPress before the grid acts on it. A handler that sets it to 0
// swallows the key; with another value the view still gets the original event. Keys without a
// character go straight to the view.
void FlexGrid::keyPressEvent(QKeyEvent* e) {
    if (onKeyPress) {
        int ascii = vbKeyAscii(e);
        if (ascii) {
            onKeyPress(ascii);
            if (ascii == 0) {
                e->accept();
                return;
            }
        }
    }
    QTableView::keyPressEvent(e);
}

void FlexGrid::keyReleaseEvent(QKeyEvent* e) {
    QTableView::keyReleaseEvent(e);
    // Releases produced by auto-repeat are skipped, so a key held down reports once, when it is
    // let go.
    if (onKeyUp && !e->isAutoRepeat()) {
        int code = vbKeyCode(e->key());
        onKeyUp(code, vbShift(e->modifiers()));
    }
}

} // namespace ui
