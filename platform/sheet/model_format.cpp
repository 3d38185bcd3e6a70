// Formats the ledger sheets need beyond the basic ones: alignment details, theme colours of
// text, the pattern colour of a fill, the border set of a range and fitting columns to text.

#include "platform/sheet/model.h"
#include "platform/sheet/numfmt.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheet/styles.h"
#include "platform/sheet/textestimate.h"

#include <cmath>

namespace sheet {

namespace {

const XfSpec& xfOf(const Range& r) { return r.firstXf(); }

} // namespace

// ---- alignment ----------------------------------------------------------------------------

void Range::setMergeCells(bool v) const {
    if (v) Merge();
    else UnMerge();
}

int Range::Orientation() const {
    const int rot = xfOf(*this).rotation;
    if (rot == 255) return xlVertical;
    if (rot > 90) return -(rot - 90);
    return rot;
}
void Range::setOrientation(int v) const {
    int rot = 0;
    switch (v) {
    case xlHorizontal: rot = 0; break;
    case xlVertical: rot = 255; break;
    case xlUpward: rot = 90; break;
    case xlDownward: rot = 180; break;
    default:
        if (v < -90 || v > 90) throw SheetError(QStringLiteral("文字方向 %1 超出范围 -90 到 90").arg(v));
        rot = v < 0 ? 90 - v : v;
    }
    editXf([&](XfSpec& x) { x.rotation = rot; });
}

bool Range::ShrinkToFit() const { return xfOf(*this).shrink; }
void Range::setShrinkToFit(bool v) const { editXf([&](XfSpec& x) { x.shrink = v; }); }

int Range::ReadingOrder() const {
    const int o = xfOf(*this).readingOrder;
    return o == 1 ? xlLTR : o == 2 ? xlRTL : xlContext;
}
void Range::setReadingOrder(int v) const {
    int o = 0;
    if (v == xlLTR) o = 1;
    else if (v == xlRTL) o = 2;
    else if (v != xlContext) throw SheetError(QStringLiteral("文字阅读顺序 %1 无效").arg(v));
    editXf([&](XfSpec& x) { x.readingOrder = o; });
}

bool Range::AddIndent() const { return false; }
void Range::setAddIndent(bool v) const {
    if (v) throw SheetError(QStringLiteral("不支持“自动缩进”（AddIndent = True）"));
    ws_->checkWritable(a_, true);
}

// ---- theme colour of text, pattern colour of a fill -------------------------------------------

namespace {
template <class F> void editFontOf(const Range& r, F&& f) {
    StyleTable& st = r.Parent()->styles();
    r.editXf([&](XfSpec& x) {
        FontSpec font = st.font(x.fontId);
        f(font);
        x.fontId = st.addFont(font);
    });
}
template <class F> void editFillOf(const Range& r, F&& f) {
    StyleTable& st = r.Parent()->styles();
    r.editXf([&](XfSpec& x) {
        FillSpec fill = st.fill(x.fillId);
        f(fill);
        x.fillId = st.addFill(fill);
    });
}
} // namespace

int Font::ThemeColor() const {
    const ColorSpec& c = r_.Parent()->styles().font(r_.firstXf().fontId).color;
    return c.kind == ColorSpec::Theme ? fileThemeToXlTheme(c.theme) : 0;
}
void Font::setThemeColor(int xl) {
    if (xl < 1 || xl > 12) throw SheetError(QStringLiteral("主题颜色 %1 超出范围 1-12").arg(xl));
    editFontOf(r_, [&](FontSpec& f) {
        f.color = ColorSpec();
        f.color.kind = ColorSpec::Theme;
        f.color.theme = xlThemeToFileTheme(xl);
    });
}

int Interior::PatternColorIndex() const {
    const ColorSpec& bg = r_.Parent()->styles().fill(r_.firstXf().fillId).bg;
    if (bg.kind == ColorSpec::Indexed && bg.indexed >= 8 && bg.indexed < 64) return bg.indexed - 7;
    return xlColorIndexAutomatic;
}
void Interior::setPatternColorIndex(int idx) {
    if (idx != xlColorIndexAutomatic) throw SheetError(QStringLiteral("图案颜色只支持“自动”"));
    editFillOf(r_, [&](FillSpec& f) {
        if (f.pattern == QLatin1String("none")) return;
        const double tint = f.bg.tint;
        f.bg = ColorSpec();
        f.bg.kind = ColorSpec::Indexed;
        f.bg.indexed = 64;
        f.bg.tint = tint;
    });
}
double Interior::PatternTintAndShade() const { return r_.Parent()->styles().fill(r_.firstXf().fillId).bg.tint; }
void Interior::setPatternTintAndShade(double v) {
    if (v < -1 || v > 1) throw SheetError(QStringLiteral("明暗度 %1 超出范围 -1 到 1").arg(v));
    editFillOf(r_, [&](FillSpec& f) {
        if (f.pattern != QLatin1String("none")) f.bg.tint = v;
    });
}

// ---- the border set -------------------------------------------------------------------------

namespace {
constexpr int kAllLines[] = {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal};

template <class F> void editLines(const Range& r, F&& f) {
    StyleTable& st = r.Parent()->styles();
    r.editXf([&](XfSpec& x) {
        BorderSpec b = st.border(x.borderId);
        for (int side : {kLeft, kRight, kTop, kBottom})
            if (!b.sides[std::size_t(side)].style.isEmpty()) f(b.sides[std::size_t(side)]);
        x.borderId = st.addBorder(b);
    });
}
// The first drawn side of the range's first cell: what the set's colour reads from.
BorderLine topLine(const Range& r) {
    const BorderSpec& b = r.Parent()->styles().border(r.firstXf().borderId);
    for (int side : {kLeft, kRight, kTop, kBottom})
        if (!b.sides[std::size_t(side)].style.isEmpty()) return b.sides[std::size_t(side)];
    return BorderLine();
}
} // namespace

int BorderSet::LineStyle() const { return r_.Borders(xlEdgeTop).LineStyle(); }
int BorderSet::Weight() const { return r_.Borders(xlEdgeTop).Weight(); }
void BorderSet::setWeight(int v) {
    for (int i : kAllLines) r_.Borders(i).setWeight(v);
}
int BorderSet::ColorIndex() const { return topLine(r_).color.colorIndex(); }
void BorderSet::setColorIndex(int idx) {
    ColorSpec::ofIndex(idx, 0);   // refuses a bad index before anything changes
    editLines(r_, [&](BorderLine& l) { l.color = ColorSpec::ofIndex(idx, l.color.tint); });
}
double BorderSet::TintAndShade() const { return topLine(r_).color.tint; }
void BorderSet::setTintAndShade(double v) {
    if (v < -1 || v > 1) throw SheetError(QStringLiteral("明暗度 %1 超出范围 -1 到 1").arg(v));
    editLines(r_, [&](BorderLine& l) { l.color.tint = v; });
}

// ---- fitting columns ------------------------------------------------------------------------

double estimatedWidth(const QString& t) {
    double w = 0;
    for (const QChar ch : t) {
        const ushort u = ch.unicode();
        if (ch.isLowSurrogate()) continue;
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                          (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || ch.isHighSurrogate();
        w += wide ? 2 : 1;
    }
    return w;
}

void Range::AutoFit() const {
    Application* app = ws_->application();
    const Application::TextWidth measure = app && app->textWidthProvider ? app->textWidthProvider() : Application::TextWidth();
    int lastRow = -1;   // of the used range, looked up once for whole columns
    for (int i = 1; i <= AreasCount(); ++i) {
        const Area a = Areas(i).area();
        if (a.r2 == kMaxRows && lastRow < 0) {
            const Range used = ws_->UsedRange();
            lastRow = used.Row() + used.RowsCount() - 1;
        }
        const int last = a.r2 == kMaxRows ? lastRow : a.r2;
        for (int c = a.c1; c <= a.c2 && c <= kMaxCols; ++c) {
            std::vector<Area> merged;
            for (const Area& m : ws_->merges)
                if (m.c1 <= c && m.c2 >= c) merged.push_back(m);
            double widest = -1;
            // A text cell shows its text by its style alone, so one text in one style is
            // measured once: a long list repeats its dates, names and codes. The memory is
            // kept small; repeats come close together.
            QHash<quint64, double> texts;
            // By its style, whether a text cell shows its text as it is: its shown text is then
            // read where the book keeps it, not made again.
            std::vector<signed char> asIs;
            const auto showsAsIs = [&](std::uint32_t style) {
                if (style >= asIs.size()) asIs.resize(std::size_t(style) + 1, -1);
                signed char& known = asIs[style];
                if (known < 0) {
                    // a text shows as it is under every format but one whose text section adds
                    // to it (literals around "@", "@" twice): one probe tells them apart
                    static const QString probe = QStringLiteral("\x01zt");
                    const QString code = ws_->styles().numFmtCode(ws_->styles().xf(style).numFmtId);
                    known = formatValue(CellValue::text(probe), code, ws_->Parent()->Date1904()) == probe ? 1 : 0;
                }
                return known == 1;
            };
            for (int r = std::max(1, a.r1); r <= last; ++r) {
                bool inMerge = false;
                for (const Area& m : merged)
                    if (r >= m.r1 && r <= m.r2) { inMerge = true; break; }
                if (inMerge) continue;
                const Cell* cell = ws_->cells.cell(r, c);
                if (!cell) continue;
                const bool text = cell->type == CellType::String;
                const quint64 key = text ? (quint64(cell->str) << 32) | cell->style : 0;
                if (text) {
                    const auto known = texts.constFind(key);
                    if (known != texts.cend()) {
                        widest = std::max(widest, *known);
                        continue;
                    }
                }
                QString t;
                if (text && showsAsIs(cell->style)) {
                    // nothing adds to the book's strings while the column is measured
                    const QStringView v = ws_->Parent()->stringView(cell->str);
                    t = QString::fromRawData(v.data(), v.size());
                } else {
                    t = Range(ws_, {r, c, r, c}).Text();
                }
                if (t.isEmpty()) continue;
                // pixels of text become characters of the 7-pixel digit, the padding being
                // the column's own (columns are 7 w + 5 pixels wide)
                const double w = measure ? std::ceil(measure(ws_, r, c, t)) / 7.0 : estimatedWidth(t);
                widest = std::max(widest, w);
                if (text) {
                    if (texts.size() >= 65536) texts.clear();
                    texts.insert(key, w);
                }
            }
            if (widest < 0) continue;
            Range(ws_, {1, c, kMaxRows, c}).setColumnWidth(std::min(255.0, std::ceil(widest * 256) / 256));
        }
    }
}

} // namespace sheet
