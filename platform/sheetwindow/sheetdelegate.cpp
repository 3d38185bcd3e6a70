#include "platform/sheetwindow/sheetdelegate.h"

#include "platform/sheetwindow/sheetmodel.h"

#include <cmath>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace sheetwindow {

using namespace sheet;

namespace {

const QColor kGrid(218, 220, 224);
const QColor kSelection(33, 115, 70, 46);
const QColor kCurrent(33, 115, 70);
constexpr int kOverflowReach = 24;   // columns an overflowing text may run over

const Cell* valueCell(const Row* row, int col) {
    const Cell* c = row ? row->find(col) : nullptr;
    return c && c->type != CellType::Empty ? c : nullptr;
}

// The cell left of (row, col) whose text runs into it, if any: returns its column.
const Area* mergeOf(const Worksheet* ws, SheetIndex* index, int r, int c) {
    return index ? index->mergeAt(r, c) : mergeAt(ws, r, c);
}

int overflowSource(const Worksheet* ws, LookCache& looks, SheetIndex* index, int r, int c, const Row* row, int* reach) {
    if (!row) return 0;
    auto it = std::lower_bound(row->cells.begin(), row->cells.end(), c,
                               [](const Cell& x, int col) { return x.col < col; });
    while (it != row->cells.begin()) {
        --it;
        if (c - it->col > kOverflowReach) return 0;
        if (it->type == CellType::Empty) continue;
        if (it->type != CellType::String) return 0;
        const CellLook& lk = looks.look(it->style);
        if (lk.wrap || lk.shrink || (lk.hAlign != xlHAlignGeneral && lk.hAlign != xlHAlignLeft)) return 0;
        if (mergeOf(ws, index, r, it->col)) return 0;
        // the source cell overflows when its text is wider than the cell less its pads (left
        // 2 + indent, right 3): the same test the source cell makes when it draws
        const double w = lk.metrics->horizontalAdvance(ws->textOf(*it)) + 5 + lk.indent * 9;
        double x = 0;
        int col = it->col;
        for (; col < c; ++col) x += columnHidden(ws, col) ? 0 : columnPixels(columnWidthChars(ws, col));
        // the next cell takes part whenever the source overflows; a later one only when the
        // text reaches it
        if (c == it->col + 1 ? w <= x : w - 3 <= x) return 0;
        *reach = int(x);   // from the source cell's left edge to this cell's, in pixels
        return it->col;
    }
    return 0;
}

// The cell right of (row, c) whose right-aligned text runs left into it, if any: returns its
// column; *reach is the distance in pixels from this cell's right edge to that cell's right edge.
int rightOverflowSource(const Worksheet* ws, LookCache& looks, SheetIndex* index, int r, int c, const Row* row, int* reach) {
    if (!row) return 0;
    auto it = std::upper_bound(row->cells.begin(), row->cells.end(), c,
                               [](int col, const Cell& x) { return col < x.col; });
    for (; it != row->cells.end(); ++it) {
        if (it->col - c > kOverflowReach) return 0;
        if (it->type == CellType::Empty) continue;
        if (it->type != CellType::String) return 0;
        const CellLook& lk = looks.look(it->style);
        if (lk.wrap || lk.shrink || lk.hAlign != xlHAlignRight) return 0;
        if (mergeOf(ws, index, r, it->col)) return 0;
        const double w = lk.metrics->horizontalAdvance(ws->textOf(*it)) + 3 + lk.indent * 9;
        double x = 0;
        for (int col = c + 1; col <= it->col; ++col) x += columnHidden(ws, col) ? 0 : columnPixels(columnWidthChars(ws, col));
        if (w <= x) return 0;
        *reach = int(x);
        return it->col;
    }
    return 0;
}

// Printing: whether the text of column `src` is drawn by its own cell over column k (k right
// of a left-aligned source, or left of a right-aligned one): every cell from the source to k
// lies in the block, is empty, unmerged and spilled into by that source; on the right also
// unfilled, since it is painted after the source and would cover the text.
bool sourceCovers(const Worksheet* ws, LookCache& looks, const CellPaintOptions& o, int r, const Row* row, int src, int k) {
    if (!o.lastCol || k < o.firstCol || k > o.lastCol || src < o.firstCol || src > o.lastCol) return false;
    const int step = k > src ? 1 : -1;
    for (int j = src + step;; j += step) {
        if (!displayText(ws, r, j).isEmpty() || mergeOf(ws, o.index, r, j)) return false;
        int reach = 0;
        if (step > 0) {
            if (overflowSource(ws, looks, o.index, r, j, row, &reach) != src) return false;
            QColor conditional;
            if (looks.look(styleAt(ws, r, j)).fill.isValid() || (o.index && o.index->conditionalFill(r, j, &conditional)))
                return false;
        } else if (overflowSource(ws, looks, o.index, r, j, row, &reach) ||
                   rightOverflowSource(ws, looks, o.index, r, j, row, &reach) != src) {
            return false;
        }
        if (j == k) return true;
    }
}

// Printing: the width (as drawn) of the neighbours a spilling text of column c covers.
int coveredWidth(const Worksheet* ws, LookCache& looks, const CellPaintOptions& o, int r, const Row* row, int c, int step,
                 double unit) {
    double w = 0;
    for (int k = c + step; sourceCovers(ws, looks, o, r, row, c, k); k += step)
        w += (columnHidden(ws, k) ? 0 : columnPixels(columnWidthChars(ws, k))) * unit;
    return int(std::lround(w));
}

void drawBorder(QPainter* p, const BorderPen& b, QPoint a, QPoint z, bool vertical) {
    QPen pen(b.color);
    pen.setWidth(1);
    pen.setStyle(b.style);
    p->setPen(pen);
    const int n = b.doubled ? 1 : b.width;
    for (int i = 0; i < n; ++i) {
        const QPoint d = vertical ? QPoint(-i, 0) : QPoint(0, -i);
        p->drawLine(a + d, z + d);
    }
    if (b.doubled) {
        const QPoint d = vertical ? QPoint(-2, 0) : QPoint(0, -2);
        p->drawLine(a + d, z + d);
    }
}

BorderPen stronger(const BorderPen& a, const BorderPen& b) { return b.width > a.width ? b : a; }

// Puts a look's font (scaled to the zoom) and text colour on the painter; returns the font.
QFont useLook(QPainter* p, const CellLook& lk, double fontScale) {
    QFont f = lk.font;
    if (fontScale != 1.0) f.setPointSizeF(f.pointSizeF() * fontScale);
    p->setFont(f);
    p->setPen(lk.text);
    return f;
}

// The box a cell's own text is laid out in: the cell less its padding and indent.
QRect textBox(const QRect& rect, const CellLook& lk, Qt::Alignment al) {
    const int pad = 2 + lk.indent * 9;
    return rect.adjusted((al & Qt::AlignLeft) ? pad : 2, 1, (al & Qt::AlignRight) ? -pad - 1 : -3, -1);
}

// Shrink to fit, as spreadsheets draw it: the font made smaller until the text fits `room`
// (device units); a text that fits keeps the cell's size. A number then never shows ####.
QFont fittedFont(QFont f, const QString& text, double room, const QPaintDevice* device) {
    if (room <= 0) return f;
    const double least = f.pointSizeF() / 20;
    for (int i = 0; i < 8; ++i) {
        const double w = QFontMetricsF(f, const_cast<QPaintDevice*>(device)).horizontalAdvance(text);
        if (w <= room || f.pointSizeF() <= least) break;
        // glyph widths do not scale quite evenly with the size: a little under the ratio
        f.setPointSizeF(std::max(least, f.pointSizeF() * room / w * 0.98));
    }
    return f;
}

// Shrink to fit on a wrapped cell (both set, as the program writes its paper's texts): the
// wrapped lines keep to the box's height and a word too long for a line to its width, the
// font made smaller as far as it must. Spreadsheets that let wrapping win cut such a text at
// the cell's edge, and on paper its clipped lines are lost.
QFont fittedWrappedFont(QFont f, const QString& text, const QRectF& box, int flags, const QPaintDevice* device) {
    if (box.width() <= 0 || box.height() <= 0) return f;
    auto* d = const_cast<QPaintDevice*>(device);
    const QRectF tall(0, 0, box.width(), 1e6);
    auto fits = [&](const QFont& font) {
        const QRectF b = QFontMetricsF(font, d).boundingRect(tall, flags, text);
        return b.height() <= box.height() && b.width() <= box.width();
    };
    if (fits(f)) return f;
    const double full = f.pointSizeF(), least = full / 20;
    double lo = least, hi = full;   // lo fits (or is the least), hi does not
    for (int i = 0; i < 12 && hi - lo > full / 200; ++i) {
        const double mid = (lo + hi) / 2;
        f.setPointSizeF(mid);
        (fits(f) ? lo : hi) = mid;
    }
    f.setPointSizeF(lo);
    return f;
}

// The editor covers its cell and, as far as its text reaches, the cells to the right up to
// the grid's edge: the cell's text running over its neighbours stays under it, so no part of
// the text shows twice while it is edited.
void fitEditor(QLineEdit* e) {
    const int cell = e->property("cellWidth").toInt();
    const QMargins m = e->textMargins();
    int w = std::max(cell, e->fontMetrics().horizontalAdvance(e->text()) + m.left() + m.right() + 12);
    if (const QWidget* p = e->parentWidget()) w = std::min(w, std::max(cell, p->width() - e->x()));
    if (w != e->width()) e->resize(w, e->height());
}

} // namespace

QRect cellTextRect(const QRect& rect, Worksheet* ws, LookCache& looks, int r, int c, const QPaintDevice* device) {
    const QString text = displayText(ws, r, c);
    if (text.isEmpty()) return QRect();
    const CellLook& lk = looks.look(styleAt(ws, r, c));
    const Qt::Alignment al = effectiveAlignment(lk, ws, r, c);
    const QRect tr = textBox(rect, lk, al);
    const bool numeric = isNumericCell(ws, r, c);
    int flags = int(al);
    if (lk.wrap && !numeric) flags |= Qt::TextWordWrap;
    const QFont font = !lk.shrink ? lk.font
                       : (flags & Qt::TextWordWrap) ? fittedWrappedFont(lk.font, text, tr, flags, device)
                                                    : fittedFont(lk.font, text, tr.width(), device);
    const QFontMetricsF fm(font, const_cast<QPaintDevice*>(device));
    // a number too wide shows #### across the whole box
    if (numeric && fm.horizontalAdvance(text) > tr.width()) return tr;
    return fm.boundingRect(QRectF(tr), flags, text).toAlignedRect().intersected(rect);
}

void paintCell(QPainter* p, const QRect& rect, Worksheet* ws, LookCache& looks, int r, int c,
               const Area* merge, const CellPaintOptions& o) {
    const std::uint32_t xf = styleAt(ws, r, c);
    const CellLook& lk = looks.look(xf);
    p->save();
    if (lk.fill.isValid()) p->fillRect(rect, lk.fill);
    QColor conditional;
    if (o.index && o.index->conditionalFill(r, c, &conditional)) p->fillRect(rect, conditional);

    const Row* row = ws->cells.row(r);
    QString text = displayText(ws, r, c);
    bool overflowRight = false;
    int spillFrom = 0, spillReach = 0, spillRight = 0, rightReach = 0;
    if (text.isEmpty() && !merge) spillFrom = overflowSource(ws, looks, o.index, r, c, row, &spillReach);
    if (text.isEmpty() && !merge && !spillFrom) spillRight = rightOverflowSource(ws, looks, o.index, r, c, row, &rightReach);
    // spill reaches are in pixels at 96 DPI; this scales them to the cell as drawn
    const double unit = (spillFrom || spillRight) ? rect.width() / double(std::max(1, columnPixels(columnWidthChars(ws, c)))) : 1.0;

    // right and bottom edges: the cell's own border or its neighbour's facing one, else the grid
    const int lastCol = merge ? merge->c2 : c, lastRow = merge ? merge->r2 : r;
    BorderPen right = lk.right, bottom = lk.bottom;
    if (merge) {
        right = looks.look(styleAt(ws, merge->r1, merge->c2)).right;
        bottom = looks.look(styleAt(ws, merge->r2, merge->c1)).bottom;
    }
    if (lastCol < kMaxCols) right = stronger(right, looks.look(styleAt(ws, r, lastCol + 1)).left);
    if (lastRow < kMaxRows) bottom = stronger(bottom, looks.look(styleAt(ws, lastRow + 1, c)).top);

    if (!text.isEmpty()) {
        Qt::Alignment al = effectiveAlignment(lk, ws, r, c);
        QFont f = useLook(p, lk, o.fontScale);
        QRect tr = textBox(rect, lk, al);
        const bool numeric = isNumericCell(ws, r, c);
        int flags = int(al);
        if (lk.wrap && !numeric) flags |= Qt::TextWordWrap;
        if (lk.shrink) {
            f = (flags & Qt::TextWordWrap) ? fittedWrappedFont(f, text, tr, flags, p->device())
                                           : fittedFont(f, text, tr.width(), p->device());
            p->setFont(f);
        }
        const QFontMetricsF fm(f, p->device());
        const double tw = fm.horizontalAdvance(text);
        if (numeric && tw > tr.width() && !merge) {
            text = QString(std::max(1, int(tr.width() / std::max(1.0, fm.horizontalAdvance('#')))), '#');
        }
        const double scale = rect.width() / double(std::max(1, columnPixels(columnWidthChars(ws, c))));
        int coverLeft = 0, coverRight = 0;   // neighbours this cell draws its text over (printing)
        const bool spills = !numeric && !lk.wrap && !merge && tw > tr.width();
        if (spills && (al & Qt::AlignLeft)) {
            // text runs over the empty cells to its right; on screen they draw their own part
            const Cell* next = c < kMaxCols ? valueCell(row, c + 1) : nullptr;
            overflowRight = next == nullptr;
            if (overflowRight) coverRight = coveredWidth(ws, looks, o, r, row, c, 1, scale);
        } else if (spills && (al & Qt::AlignRight) && c > 1 && !valueCell(row, c - 1)) {
            // right-aligned text runs left over the empty cell there; on screen it draws its own part
            flags |= Qt::TextDontClip;
            coverLeft = coveredWidth(ws, looks, o, r, row, c, -1, scale);
        }
        p->setClipRect(rect.adjusted(-coverLeft, 0, overflowRight ? coverRight : -1, -1), Qt::IntersectClip);
        if (overflowRight) tr.setWidth(int(tw) + 4);
        p->drawText(tr, flags, text);
        p->setClipping(false);
    } else if (spillFrom && sourceCovers(ws, looks, o, r, row, spillFrom, c)) {
        // drawn by its own cell; it runs on when that cell covers the next one too
        overflowRight = c < kMaxCols && sourceCovers(ws, looks, o, r, row, spillFrom, c + 1);
    } else if (spillRight && sourceCovers(ws, looks, o, r, row, spillRight, c)) {
        overflowRight = true;   // drawn by its own cell, across this one
    } else if (spillFrom) {
        const Cell* src = row->find(spillFrom);
        const CellLook& sl = looks.look(src->style);
        const QFontMetricsF fm(useLook(p, sl, o.fontScale), p->device());
        const QString st = ws->textOf(*src);
        const double tw = fm.horizontalAdvance(st);
        // the text starts where the source cell starts it: its left edge lies spillReach
        // pixels (at 96 DPI) left of this cell, plus the source cell's pad
        const int textLeft = rect.left() - int(std::lround(spillReach * unit)) + 2 + sl.indent * 9;
        QRect tr(textLeft, rect.top() + 1, int(tw) + 4, rect.height() - 2);
        Qt::Alignment al = effectiveAlignment(sl, ws, r, spillFrom);
        overflowRight = textLeft + tw > rect.right() && (c >= kMaxCols || !valueCell(row, c + 1));
        // a text running on draws up to the next cell, with no gap at the edge
        p->setClipRect(rect.adjusted(0, 0, overflowRight ? 0 : -1, -1), Qt::IntersectClip);
        p->drawText(tr, int((al & Qt::AlignVertical_Mask) | Qt::AlignLeft), st);
        p->setClipping(false);
    } else if (spillRight) {
        // right-aligned text of a cell to the right runs over this empty one
        const Cell* src = row->find(spillRight);
        const CellLook& sl = looks.look(src->style);
        const QFontMetricsF fm(useLook(p, sl, o.fontScale), p->device());
        const QString st = ws->textOf(*src);
        const int pad = 2 + sl.indent * 9;
        const int textRight = rect.right() + int(rightReach * unit) - pad - 1;
        const int tw = int(fm.horizontalAdvance(st)) + 2;
        QRect tr(textRight - tw, rect.top() + 1, tw, rect.height() - 2);
        Qt::Alignment al = effectiveAlignment(sl, ws, r, spillRight);
        p->setClipRect(rect.adjusted(0, 0, 0, -1), Qt::IntersectClip);   // up to the next cell: no grid line between
        p->drawText(tr, int((al & Qt::AlignVertical_Mask) | Qt::AlignRight), st);
        p->setClipping(false);
        overflowRight = true;   // the text crosses this cell's right edge
    }

    if (o.selected) p->fillRect(rect, kSelection);

    const QPoint tl = rect.topLeft(), trp = rect.topRight(), bl = rect.bottomLeft(), br = rect.bottomRight();
    if (right.width) drawBorder(p, right, trp, br, true);
    else if (o.gridLines && !overflowRight && !lk.fill.isValid()) { p->setPen(kGrid); p->drawLine(trp, br); }
    if (bottom.width) drawBorder(p, bottom, bl, br, false);
    else if (o.gridLines && !lk.fill.isValid()) { p->setPen(kGrid); p->drawLine(bl, br); }
    // the first row and column have no neighbour to draw their outer edges
    if (c == 1 && lk.left.width) drawBorder(p, lk.left, tl + QPoint(lk.left.width - 1, 0), bl + QPoint(lk.left.width - 1, 0), true);
    if (r == 1 && lk.top.width) drawBorder(p, lk.top, tl + QPoint(0, lk.top.width - 1), trp + QPoint(0, lk.top.width - 1), false);

    // comment mark
    bool commented = false;
    if (o.index) commented = o.index->hasComment(r, c);
    else for (const Comment& cm : ws->Comments()) commented = commented || (cm.row == r && cm.col == c);
    if (commented) {
        QPainterPath tri;
        tri.moveTo(trp.x() - 6, trp.y());
        tri.lineTo(trp.x(), trp.y());
        tri.lineTo(trp.x(), trp.y() + 6);
        tri.closeSubpath();
        p->fillPath(tri, QColor(200, 0, 0));
    }
    if (o.current) {
        QPen pen(kCurrent);
        pen.setWidth(2);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(rect.adjusted(1, 1, -1, -1));
    }
    p->restore();
}

SheetDelegate::SheetDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void SheetDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
    auto* m = qobject_cast<const SheetTableModel*>(index.model());
    if (!m) { QStyledItemDelegate::paint(p, opt, index); return; }
    Worksheet* ws = m->sheet();
    const int r = index.row() + 1, c = index.column() + 1;
    const Area* merge = m->sheetIndex()->mergeAt(r, c);
    CellPaintOptions o;
    o.index = m->sheetIndex();
    o.gridLines = showGridLines;
    // the active cell keeps its frame while the focus is elsewhere (formula bar, another
    // window), as in a spreadsheet; the frozen panes share the grid's current cell
    const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
    o.current = view ? view->currentIndex() == index || (merge && view->currentIndex().isValid()
                                                         && view->currentIndex().row() + 1 >= merge->r1
                                                         && view->currentIndex().row() + 1 <= merge->r2
                                                         && view->currentIndex().column() + 1 >= merge->c1
                                                         && view->currentIndex().column() + 1 <= merge->c2)
                     : bool(opt.state & QStyle::State_HasFocus);
    o.selected = (opt.state & QStyle::State_Selected) && !o.current;
    paintCell(p, opt.rect, ws, *m->looks(), r, c, merge, o);
}

QWidget* SheetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    if (auto* m = qobject_cast<const SheetTableModel*>(index.model())) {
        const CellLook& lk = m->looks()->look(styleAt(m->sheet(), index.row() + 1, index.column() + 1));
        e->setFont(lk.font);
    }
    e->installEventFilter(const_cast<SheetDelegate*>(this));
    connect(e, &QLineEdit::textChanged, e, [e] { fitEditor(e); });
    lastEditor_ = e;
    emit editorCreated(e, index.row() + 1, index.column() + 1);
    return e;
}

void SheetDelegate::cursorToEnd() const {
    if (!lastEditor_) return;
    lastEditor_->deselect();
    lastEditor_->end(false);
}

void SheetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<QLineEdit*>(editor);
    if (startEmpty_) { e->clear(); startEmpty_ = false; return; }
    e->setText(index.data(Qt::EditRole).toString());
}

void SheetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void SheetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& opt, const QModelIndex&) const {
    QRect r = opt.rect.adjusted(0, 0, -1, -1);
    r.setWidth(std::max(r.width(), 80));
    editor->setGeometry(r);
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        e->setProperty("cellWidth", r.width());
        fitEditor(e);
    }
}

bool SheetDelegate::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        auto* editor = qobject_cast<QWidget*>(obj);
        const bool shift = ke->modifiers() & Qt::ShiftModifier;
        int dr = 0, dc = 0;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) dr = shift ? -1 : 1;
        else if (ke->key() == Qt::Key_Tab) dc = 1;
        else if (ke->key() == Qt::Key_Backtab) dc = -1;
        if ((dr || dc) && editor) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit moveAfterEdit(dr, dc);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(obj, event);
}

} // namespace sheetwindow
