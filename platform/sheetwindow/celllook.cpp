/*
 * Turns style-table entries and stored cells into what a painter needs: fonts, colours, pens,
 * alignment, text and sizes. A caller gets a cell's format index from styleAt and hands it to
 * LookCache, which resolves that format once and keeps the result. Text and General alignment
 * depend on the cell's value, so they are worked out per call from the sheet. SheetIndex answers
 * merge and comment lookups from private copies, and its sync runs before each of those lookups to
 * catch up with the sheet's change counter.
 */
#include "platform/sheetwindow/celllook.h"

#include "platform/sheet/numfmt.h"

#include <algorithm>
#include <cmath>

namespace sheetwindow {

using namespace sheet;

namespace {

// Drops whatever the top byte holds and forces full opacity, so a resolved colour never comes out
// transparent.
QColor rgbColor(std::uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu))); }

// An absent side keeps the default pen, whose width 0 means nothing is drawn. Width and dash
// pattern are decided separately from the same style name, so mediumDashed gets width 2 from the
// first chain and a dash from the second.
BorderPen penOf(const StyleTable& st, const BorderLine& line) {
    BorderPen p;
    const QString& s = line.style;
    if (s.isEmpty() || s == QLatin1String("none")) return p;
    p.color = rgbColor(st.resolveRgb(line.color, 0x000000));
    p.width = 1;
    if (s == QLatin1String("medium") || s == QLatin1String("mediumDashed") || s == QLatin1String("mediumDashDot")
        || s == QLatin1String("mediumDashDotDot") || s == QLatin1String("slantDashDot"))
        p.width = 2;
    else if (s == QLatin1String("thick")) p.width = 3;
    else if (s == QLatin1String("double")) { p.width = 3; p.doubled = true; }
    // The longer name has to be tested first: mediumDashDotDot also contains DashDot and would
    // otherwise get the wrong pattern. The fragment "ashed" matches both dashed and mediumDashed.
    if (s.contains(QLatin1String("DashDotDot"))) p.style = Qt::DashDotDotLine;
    else if (s.contains(QLatin1String("DashDot"))) p.style = Qt::DashDotLine;
    else if (s.contains(QLatin1String("ashed")) || s == QLatin1String("hair")) p.style = Qt::DashLine;
    else if (s == QLatin1String("dotted")) p.style = Qt::DotLine;
    // Replaces the dash set for hair just above, so hair ends up dotted with width 1.
    if (s == QLatin1String("hair")) p.style = Qt::DotLine;
    return p;
}

// An empty or unknown name becomes General, which effectiveAlignment later settles from the cell's
// value.
int hAlignOf(const QString& a) {
    if (a == QLatin1String("left")) return xlHAlignLeft;
    if (a == QLatin1String("center")) return xlHAlignCenter;
    if (a == QLatin1String("right")) return xlHAlignRight;
    if (a == QLatin1String("fill")) return xlHAlignFill;
    if (a == QLatin1String("justify")) return xlHAlignJustify;
    if (a == QLatin1String("centerContinuous")) return xlHAlignCenterAcrossSelection;
    if (a == QLatin1String("distributed")) return xlHAlignDistributed;
    return xlHAlignGeneral;
}

int vAlignOf(const QString& a) {
    if (a == QLatin1String("top")) return xlVAlignTop;
    if (a == QLatin1String("center")) return xlVAlignCenter;
    if (a == QLatin1String("justify")) return xlVAlignJustify;
    if (a == QLatin1String("distributed")) return xlVAlignDistributed;
    return xlVAlignBottom;
}

} // namespace

QFont fontOf(const FontSpec& f) {
    QFont font;
    font.setFamilies({f.name, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    // A missing or non-positive size falls back to 11 points, because Qt does not accept a point
    // size of zero or less.
    font.setPointSizeF(f.size > 0 ? f.size : 11);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setStrikeOut(f.strike);
    font.setUnderline(!f.underline.isEmpty() && f.underline != QLatin1String("none"));
    return font;
}

// The returned reference stays good while the cache grows, because the vector holds pointers and
// resizing moves only those. It ends with clear(). Only added formats are noticed here: a format
// edited in place keeps its old look until clear() is called.
const CellLook& LookCache::look(std::uint32_t xf) {
    StyleTable& st = wb_->styles();
    // An index beyond the table is drawn as format 0, the default, instead of reading out of
    // range.
    if (xf >= st.xfCount()) xf = 0;
    if (looks_.size() < st.xfCount()) looks_.resize(st.xfCount());
    if (looks_[xf]) return *looks_[xf];
    auto lk = std::make_unique<CellLook>();
    const XfSpec& x = st.xf(xf);
    const FontSpec& f = st.font(x.fontId);
    lk->font = fontOf(f);
    lk->text = rgbColor(st.resolveRgb(f.color, 0x000000));
    const FillSpec& fill = st.fill(x.fillId);
    if (fill.pattern != QLatin1String("none") && !fill.pattern.isEmpty()) {
        // solid fills paint their foreground colour; other patterns are shown as their colour too
        const ColorSpec& c = fill.fg.kind != ColorSpec::None ? fill.fg : fill.bg;
        // With no usable colour, or an automatic one, a solid pattern is painted black while any
        // other pattern leaves the fill invalid, which means no fill.
        if (c.kind != ColorSpec::None && c.kind != ColorSpec::Auto) lk->fill = rgbColor(st.resolveRgb(c, 0xFFFFFF));
        else if (fill.pattern == QLatin1String("solid")) lk->fill = Qt::black;
    }
    lk->hAlign = hAlignOf(x.hAlign);
    lk->vAlign = vAlignOf(x.vAlign);
    lk->wrap = x.wrap;
    lk->shrink = x.shrink;
    lk->indent = x.indent;
    lk->locked = x.locked;
    const BorderSpec& b = st.border(x.borderId);
    lk->left = penOf(st, b.sides[kLeft]);
    lk->right = penOf(st, b.sides[kRight]);
    lk->top = penOf(st, b.sides[kTop]);
    lk->bottom = penOf(st, b.sides[kBottom]);
    // Built after the font is set and kept with the look, so measuring text does not construct
    // metrics for each cell.
    lk->metrics = std::make_shared<QFontMetricsF>(lk->font);
    looks_[xf] = std::move(lk);
    return *looks_[xf];
}

std::uint32_t styleAt(const Worksheet* ws, int r, int c) {
    if (const Row* row = ws->cells.row(r)) {
        // A stored cell decides even when its style is 0; the row and column formats count only
        // where no cell is stored. A row's style applies only if customFormat is set, otherwise
        // the search goes on to the column.
        if (const Cell* cell = row->find(c)) return cell->style;
        if (row->customFormat) return row->style;
    }
    auto it = ws->cols.find(c);
    return it != ws->cols.end() ? it->second.style : 0;
}

QString displayText(const Worksheet* ws, int r, int c) {
    const Cell* cell = ws->cells.cell(r, c);
    if (!cell || cell->type == CellType::Empty) return QString();
    // Text in the default format is returned as it is, which skips the value conversion and number
    // formatting for the most ordinary text cells.
    if (cell->type == CellType::String && cell->style == 0) return ws->textOf(*cell);
    const StyleTable& st = ws->Parent()->styles();
    // The workbook's date system is passed along because the same serial number means a different
    // day under the 1904 system.
    return formatValue(ws->valueOf(*cell), st.numFmtCode(st.xf(cell->style).numFmtId), ws->Parent()->Date1904());
}

bool isNumericCell(const Worksheet* ws, int r, int c) {
    const Cell* cell = ws->cells.cell(r, c);
    // Errors count as well as numbers and booleans. A cell that is not stored gives false.
    return cell && (cell->type == CellType::Number || cell->type == CellType::Boolean || cell->type == CellType::Error);
}

// The look must belong to the same cell: it supplies the alignment setting, while the sheet is
// read only when that setting is General. Fill and justify reduce to left, and centre-across and
// distributed to centre, since the result carries only a simple Qt flag.
Qt::Alignment effectiveAlignment(const CellLook& look, const Worksheet* ws, int r, int c) {
    Qt::Alignment a;
    switch (look.hAlign) {
    case xlHAlignLeft: case xlHAlignFill: case xlHAlignJustify: a = Qt::AlignLeft; break;
    case xlHAlignCenter: case xlHAlignCenterAcrossSelection: case xlHAlignDistributed: a = Qt::AlignHCenter; break;
    case xlHAlignRight: a = Qt::AlignRight; break;
    default: {
        const Cell* cell = ws->cells.cell(r, c);
        // Under General, booleans and errors are centred, numbers go right, and text, empty or
        // unstored cells go left.
        if (cell && (cell->type == CellType::Boolean || cell->type == CellType::Error)) a = Qt::AlignHCenter;
        else if (cell && cell->type == CellType::Number) a = Qt::AlignRight;
        else a = Qt::AlignLeft;
    }
    }
    switch (look.vAlign) {
    case xlVAlignTop: a |= Qt::AlignTop; break;
    case xlVAlignCenter: case xlVAlignJustify: case xlVAlignDistributed: a |= Qt::AlignVCenter; break;
    default: a |= Qt::AlignBottom;
    }
    return a;
}

// A width of w characters of the 7-pixel digit plus 5 pixels of padding, as the spreadsheet
// programs lay out their columns at 96 DPI.
int columnPixels(double w, double dpi) {
    // Zero stays zero so the column vanishes, while any positive width gets at least one pixel. A
    // width of 10 gives 10 * 7 + 5 = 75 pixels at 96 DPI and 150 at 192.
    if (w <= 0) return 0;
    return std::max(1, int(std::lround((w * 7.0 + 5.0) * dpi / 96.0)));
}

int rowPixels(double pt, double dpi) {
    if (pt <= 0) return 0;
    // There are 72 points to an inch, so 15 points give 20 pixels at 96 DPI.
    return std::max(1, int(std::lround(pt * dpi / 72.0)));
}

double columnWidthChars(const Worksheet* ws, int c) {
    auto it = ws->cols.find(c);
    // A negative width marks a column entry without a width of its own, for example one that only
    // carries a style. A width of 0 is a real value and is returned.
    if (it != ws->cols.end() && it->second.width >= 0) return it->second.width;
    return ws->StandardWidth();
}

double rowHeightPoints(const Worksheet* ws, int r) {
    // The font-size cache lives only for this call. Loops over many rows should keep one
    // RowHeights instead.
    RowHeights h(ws);
    return h.points(ws->cells.row(r));
}

// The order of precedence is the sheet's standard height for an unstored row, then a usable stored
// height, then an estimate from the fonts. Font sizes are remembered by format index and not
// refreshed, so an instance should not outlive a change to the styles.
double RowHeights::points(const Row* row) {
    const double standard = ws_->StandardHeight();
    if (!row) return standard;
    // A stored height below the standard counts only when it was set by hand; otherwise the row
    // goes on to the font estimate.
    if (row->height > 0 && (row->customHeight || row->height >= standard)) return row->height;
    // without a height of its own a row grows to its largest font, as spreadsheets show it
    const StyleTable& st = ws_->Parent()->styles();
    if (fontSizes_.size() < st.xfCount()) fontSizes_.resize(st.xfCount(), 0.0);
    double h = standard;
    for (const Cell& c : row->cells) {
        // An empty cell that only carries a format does not make its row taller.
        if (c.type == CellType::Empty) continue;
        const std::uint32_t xf = c.style < st.xfCount() ? c.style : 0;
        double& size = fontSizes_[xf];
        // Zero means not looked up yet, so the result is kept at 0.01 or more; a font of size 0
        // would otherwise be looked up again for each cell.
        if (size == 0.0) size = std::max(0.01, double(st.font(st.xf(xf).fontId).size));
        // Line height is taken as 1.3 times the font size, rounded up to a quarter point: 14
        // points give 18.2, hence 18.25. Fonts up to 11.5 points leave the standard height alone.
        if (size > 11.5) h = std::max(h, std::ceil(size * 1.3 * 4) / 4);
    }
    return row->height > 0 ? std::max(h, double(row->height)) : h;
}

bool columnHidden(const Worksheet* ws, int c) {
    auto it = ws->cols.find(c);
    return it != ws->cols.end() && it->second.hidden;
}

bool rowHidden(const Worksheet* ws, int r) {
    const Row* row = ws->cells.row(r);
    return row && row->hidden;
}

const Area* mergeAt(const Worksheet* ws, int r, int c) {
    // Both corners are inclusive and the first match wins. The pointer refers into the sheet's own
    // list, so it must not be kept across a change to the merges.
    for (const Area& a : ws->merges)
        if (r >= a.r1 && r <= a.r2 && c >= a.c1 && c <= a.c2) return &a;
    return nullptr;
}

bool sameAreas(const std::vector<Area>& a, const std::vector<Area>& b) {
    // Passing both end iterators makes lists of different length unequal. Order matters too, which
    // suits SheetIndex, whose bands store positions in the list.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Area& x, const Area& y) {
        return x.r1 == y.r1 && x.c1 == y.c1 && x.r2 == y.r2 && x.c2 == y.c2;
    });
}

void SheetIndex::sync() {
    // The counter starts at the largest 64-bit value, so the first call goes on to build the
    // index. Later calls on an unchanged sheet cost one comparison.
    if (ws_->changeCount == seen_) return;
    seen_ = ws_->changeCount;
    // Most edits leave the merges alone, so the bands are rebuilt only if the list really differs.
    // The comment keys below are cheaper and are rebuilt on every change.
    if (!sameAreas(ws_->merges, merges_)) {
        merges_ = ws_->merges;
        bands_.clear();
        for (std::uint32_t i = 0; i < merges_.size(); ++i) {
            const Area& a = merges_[i];
            // Areas with a start row below 1 or reversed rows are left out, since a negative row
            // would turn into a huge band number.
            if (a.r1 < 1 || a.r2 < a.r1) continue;
            const std::size_t last = std::size_t(a.r2) >> kBandShift;
            if (bands_.size() <= last) bands_.resize(last + 1);
            // A merge is entered in each band it touches, so a lookup needs to read just one. With
            // 16 rows to a band, rows 10 to 40 go into bands 0, 1 and 2.
            for (std::size_t b = std::size_t(a.r1) >> kBandShift; b <= last; ++b) bands_[b].push_back(i);
        }
    }
    comments_.clear();
    comments_.reserve(ws_->Comments().size());
    for (const Comment& cm : ws_->Comments()) comments_.push_back(Worksheet::key(cm.row, cm.col));
    // hasComment uses a binary search, which needs sorted keys built by the same key function.
    std::sort(comments_.begin(), comments_.end());
}

const Area* SheetIndex::mergeAt(int r, int c) {
    sync();
    // A negative row is clamped before the unsigned conversion. It lands in band 0 and then fails
    // the row test, as indexed merges start at row 1 or later.
    const std::size_t band = std::size_t(std::max(r, 0)) >> kBandShift;
    if (band >= bands_.size()) return nullptr;
    for (std::uint32_t i : bands_[band]) {
        const Area& a = merges_[i];
        if (r >= a.r1 && r <= a.r2 && c >= a.c1 && c <= a.c2) return &a;
    }
    return nullptr;
}

bool SheetIndex::hasComment(int r, int c) {
    sync();
    return std::binary_search(comments_.begin(), comments_.end(), Worksheet::key(r, c));
}

bool SheetIndex::conditionalFill(int row, int col, QColor* fill) {
    // Created on the first request, so an index used only for merges and comments does not build
    // it. Copies made after that share the same object.
    if (!conditions_) conditions_ = std::make_shared<sheet::ConditionalFills>(ws_);
    std::uint32_t rgb = 0;
    // The caller's colour is left untouched when no condition gives a fill.
    if (!conditions_->fillAt(row, col, &rgb)) return false;
    *fill = QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    return true;
}

} // namespace sheetwindow
