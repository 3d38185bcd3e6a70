/*
 * Implements the cell-range operations of a sheet: navigating between areas, reading and writing
 * values, formulas and formats, merging, sizing, searching and drawing borders. Value writers open
 * a change scope and a calculation scope, check that the area may be written, and then store cells
 * through the worksheet or, for whole blocks, straight into its rows. Formats live in shared style
 * tables, so a format edit copies a style entry, changes the copy, adds it and points the cells at
 * the new number. Font, fill and border edits all pass through editXf or editXfOwned, which may
 * hold an edit back to join it with others. For that reason readers settle pending edits before
 * they look at a cell's style.
 */
#include "platform/sheet/model.h"
#include "platform/sheet/filledcolumn.h"
#include "platform/sheet/filestate.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/celltext.h"
#include "platform/sheet/dates.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/lookedits.h"
#include "platform/sheet/numfmt.h"
#include "platform/sheet/package.h"
#include "platform/sheet/typedinput.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

namespace sheet {

namespace {

// Gives the number of the look in force at a cell, which the writers below need before they decide
// whether a number format has to be added.
std::uint32_t cellStyleAt(const Worksheet* ws, int r, int c) { return ws->styleAt(r, c); }

// Visits the existing cells of an area: f(r, Cell&).
template <class F> void forExisting(Worksheet* ws, const Area& a, F&& f) {
    // Rows past the last stored one hold no cells, so a whole-column area costs no more than the
    // used rows.
    const int last = std::min(a.r2, ws->cells.maxRow());
    for (int r = a.r1; r <= last; ++r) {
        ::sheet::Row* row = ws->cells.row(r);
        // A missing row is taken to mean that its whole chunk is missing. r moves to the chunk's
        // last row and the loop's ++r enters the next one: with a chunk of 64 rows, r = 70 becomes
        // (69 / 64 + 1) * 64 = 128, and the walk goes on at 129.
        if (!row) { r = ((r - 1) / CellStore::kChunk + 1) * CellStore::kChunk; continue; }
        for (Cell& c : row->cells) {
            // The early break on the next line relies on a row keeping its cells in ascending
            // column order.
            if (c.col < a.c1) continue;
            if (c.col > a.c2) break;
            f(r, c);
        }
    }
}

// Produces the text a cell shows by putting its value through the number format of its own style.
// A cell that is missing or typed Empty gives an empty string, whatever format it carries.
QString cellText(const Worksheet* ws, int r, int c) {
    const Cell* cell = ws->cells.cell(r, c);
    if (!cell || cell->type == CellType::Empty) return QString();
    const Workbook* wb = ws->Parent();
    return formatValue(ws->valueOf(*cell), ws->styles().numFmtCode(ws->styles().xf(cell->style).numFmtId), wb->Date1904());
}

// A formula typed into a General cell whose result is a date (=DATE(...), =TODAY()) gives the
// cell a date format, as a spreadsheet program does.
void enterFormula(Worksheet* ws, int r, int c, const QString& formula, FilledColumn* column = nullptr) {
    // The formula comes without its leading "=". The text is checked before anything is stored, so
    // a refused formula leaves this cell as it was.
    checkFormulaText(ws->Name(), r, c, formula);
    // With a FilledColumn the formula goes to that collector, which can hold a run as one group;
    // the caller must close it before the formulas are calculated.
    if (column) column->put(r, c, formula);
    else ws->setFormulaCell(r, c, formula);
    // looked at in place: a column of formulas pays no copies for it
    qsizetype i = 0;
    while (i < formula.size() && formula[i].isSpace()) ++i;
    // Only the start of the formula is compared, with the opening bracket included: " today()"
    // counts after its space is skipped, while "DATEVALUE(A1)" and "1+TODAY()" do not.
    const QStringView head = QStringView(formula).mid(i);
    if (!head.startsWith(QLatin1String("DATE("), Qt::CaseInsensitive) && !head.startsWith(QLatin1String("TODAY("), Qt::CaseInsensitive))
        return;
    StyleTable& st = ws->styles();
    // Format 0 is General. A cell that has been given another number format keeps it.
    if (st.xf(ws->styleAt(r, c)).numFmtId != 0) return;
    const int id = st.addNumFmt(QStringLiteral("yyyy/m/d"));
    // The false leaves out the check for format changes on a protected sheet: the callers have
    // already checked that the contents may be written, and this format is a side effect of that
    // entry.
    Range(ws, {r, c, r, c}).editXf([&](XfSpec& x) { x.numFmtId = id; }, false);
}

} // namespace

// Turns a search text with wildcards into a regular expression. "a~*b?" becomes an escaped a, an
// escaped star, an escaped b and a dot, so it finds "a*bc" but not "axbc". A "~" at the very end
// has nothing to escape and stands for itself.
QRegularExpression wildcardRegex(const QString& what, bool whole, bool matchCase, bool* anything) {
    // * any run (greedy), ? one character, ~ escapes the next one
    QString pattern;
    // Stays true while nothing but stars has been met, and so also for an empty text. Find uses it
    // to skip the regular expression altogether.
    bool any = true;
    for (int i = 0; i < what.size(); ++i) {
        const QChar ch = what[i];
        if (ch == '~' && i + 1 < what.size()) { pattern += QRegularExpression::escape(QString(what[++i])); any = false; }
        else if (ch == '*') pattern += QStringLiteral(".*");
        else if (ch == '?') { pattern += '.'; any = false; }
        else { pattern += QRegularExpression::escape(QString(ch)); any = false; }
    }
    if (anything) *anything = any;
    // The group keeps the anchors around the whole pattern when the entire text has to match. Dots
    // match line breaks as well, since a cell's text can run over several lines.
    return QRegularExpression(whole ? QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z") : pattern,
                              (matchCase ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption)
                                  | QRegularExpression::DotMatchesEverythingOption);
}

QString Range::Address(bool rowAbsolute, bool columnAbsolute) const {
    QString out = formatArea(a_, rowAbsolute, columnAbsolute);
    for (const Area& m : more_) out += ',' + formatArea(m, rowAbsolute, columnAbsolute);
    return out;
}

// The first area becomes the main one, on which the single-area methods work, and the rest go to
// more_. An empty list leaves the areas as default-constructed.
Range::Range(Worksheet* ws, const std::vector<Area>& areas) : ws_(ws) {
    if (areas.empty()) return;
    a_ = areas.front();
    more_.assign(areas.begin() + 1, areas.end());
}

// The 1LL factor widens the product before it is formed: 100000 rows by 50000 columns is
// 5,000,000,000, too much for an int. Areas that overlap are counted once for each area.
long long Range::Count() const {
    long long n = 1LL * RowsCount() * ColumnsCount();
    for (const Area& m : more_) n += 1LL * (m.r2 - m.r1 + 1) * (m.c2 - m.c1 + 1);
    return n;
}

// Numbering starts at 1 with the main area, so area 2 is more_[0]. The result holds that single
// area.
Range Range::Areas(int i) const {
    if (i < 1 || i > AreasCount()) throw SheetError(QStringLiteral("区域 %1 没有第 %2 个子区域").arg(Address()).arg(i));
    return Range(ws_, i == 1 ? a_ : more_[std::size_t(i - 2)]);
}

// Guards the areas that Cells, Offset and Resize compute: they must lie on the sheet and must not
// be turned around. It throws before a Range is built from them.
static void checkArea(const Area& a) {
    if (a.r1 < 1 || a.c1 < 1 || a.r2 > kMaxRows || a.c2 > kMaxCols || a.r1 > a.r2 || a.c1 > a.c2)
        throw SheetError(QStringLiteral("单元格区域超出工作表范围（行 %1-%2，列 %3-%4）").arg(a.r1).arg(a.r2).arg(a.c1).arg(a.c2));
}

// Counts from the top-left cell of the main area, starting at 1, and may point outside the range:
// from B3, Cells(0, 1) is row 3 + 0 - 1 = 2, that is B2.
Range Range::Cells(int r, int c) const {
    Area a{a_.r1 + r - 1, a_.c1 + c - 1, a_.r1 + r - 1, a_.c1 + c - 1};
    checkArea(a);
    return Range(ws_, a);
}

// Moves the main area without changing its size; further areas are not carried into the result.
Range Range::Offset(int rows, int cols) const {
    Area a{a_.r1 + rows, a_.c1 + cols, a_.r2 + rows, a_.c2 + cols};
    checkArea(a);
    return Range(ws_, a);
}

// A count of zero or less means "keep this dimension", so Resize(5, 0) changes the rows and leaves
// the columns. The top-left corner stays in place.
Range Range::Resize(int rows, int cols) const {
    Area a{a_.r1, a_.c1, a_.r1 + (rows > 0 ? rows : RowsCount()) - 1, a_.c1 + (cols > 0 ? cols : ColumnsCount()) - 1};
    checkArea(a);
    return Range(ws_, a);
}

// Widens every area of the range, not just the main one, so a range of several areas gives as many
// full-row areas. EntireColumn does the same with columns.
Range Range::EntireRow() const {
    std::vector<Area> all{{a_.r1, 1, a_.r2, kMaxCols}};
    for (const Area& m : more_) all.push_back({m.r1, 1, m.r2, kMaxCols});
    return Range(ws_, all);
}
Range Range::EntireColumn() const {
    std::vector<Area> all{{1, a_.c1, kMaxRows, a_.c2}};
    for (const Area& m : more_) all.push_back({1, m.c1, kMaxRows, m.c2});
    return Range(ws_, all);
}
Range Range::Rows(int i) const { return Range(ws_, {a_.r1 + i - 1, a_.c1, a_.r1 + i - 1, a_.c2}); }
Range Range::Columns(int i) const { return Range(ws_, {a_.r1, a_.c1 + i - 1, a_.r2, a_.c1 + i - 1}); }

// Moves from the top-left cell the way Ctrl with an arrow key does. With A1:A3 and A7 filled,
// going down from A1 stops at A3, the end of the block; going down from A3 crosses the gap and
// stops at A7.
Range Range::End(XlDirection dir) const {
    const int dr = dir == xlUp ? -1 : dir == xlDown ? 1 : 0;
    const int dc = dir == xlToLeft ? -1 : dir == xlToRight ? 1 : 0;
    auto filled = [&](int r, int c) {
        const Cell* cell = ws_->cells.cell(r, c);
        return cell && cell->type != CellType::Empty;
    };
    auto inside = [](int r, int c) { return r >= 1 && r <= kMaxRows && c >= 1 && c <= kMaxCols; };
    int r = a_.r1, c = a_.c1;
    int nr = r + dr, nc = c + dc;
    // At the edge of the sheet there is nowhere to go, and the start cell itself is the answer.
    if (!inside(nr, nc)) return Range(ws_, {r, c, r, c});
    // Both the start and its neighbour are filled, so the walk keeps the last filled cell in r and
    // c while nr and nc look one step ahead.
    if (filled(r, c) && filled(nr, nc)) {
        while (inside(nr, nc) && filled(nr, nc)) { r = nr; c = nc; nr += dr; nc += dc; }
        return Range(ws_, {r, c, r, c});
    }
    // From here on the target is the next filled cell after a gap, beginning with the neighbour,
    // which may itself be filled when the start is empty.
    r = nr; c = nc;
    const int maxRow = ws_->cells.maxRow();
    while (inside(r, c) && !filled(r, c)) {
        // the space below the last row holds nothing: jump over it
        if (dr > 0 && r > maxRow) { r = kMaxRows; break; }
        // Going up from below the stored rows, the empty stretch is crossed in one jump to the
        // last stored row. The continue makes the loop test that row before it moves on.
        if (dr < 0 && r > maxRow) {
            if (maxRow == 0) { r = 1; break; }
            r = maxRow;
            continue;
        }
        r += dr; c += dc;
    }
    // A gap that runs to the edge leaves the loop one step outside the sheet, for example at row 0
    // when going up an empty column. Clamping brings it back to row 1.
    r = std::clamp(r, 1, kMaxRows);
    c = std::clamp(c, 1, kMaxCols);
    return Range(ws_, {r, c, r, c});
}

// Looks at the top-left cell only. Outside a merge the answer is that one cell, even when the
// range itself is larger.
Range Range::MergeArea() const {
    for (const Area& m : ws_->merges)
        if (a_.r1 >= m.r1 && a_.r1 <= m.r2 && a_.c1 >= m.c1 && a_.c1 <= m.c2) return Range(ws_, m);
    return Range(ws_, {a_.r1, a_.c1, a_.r1, a_.c1});
}

// ---- values ------------------------------------------------------------------------------

bool Range::IsDate() const {
    // A date is not a cell type of its own: it is a number whose style shows dates. A text that
    // looks like a date therefore gives false.
    const Cell* cell = ws_->cells.cell(a_.r1, a_.c1);
    return cell && cell->type == CellType::Number && ws_->styles().isDateStyle(cell->style);
}

CellValue Range::Value2() const {
    const Cell* cell = ws_->cells.cell(a_.r1, a_.c1);
    return cell ? ws_->valueOf(*cell) : CellValue();
}

CellValue Range::Value() const {
    return ws_->valueAt(a_.r1, a_.c1);
}

Block Range::Values() const {
    Block b;
    Values(b);
    return b;
}

// Sizes the block to the main area and fills it from the cells that exist; other positions stay as
// reset leaves them. Block indexes start at 1, so in a range beginning at C5 the cell D7 lands in
// b(3, 2).
void Range::Values(Block& b) const {
    b.reset(RowsCount(), ColumnsCount());
    const bool d1904 = ws_->Parent()->Date1904();
    const StyleTable& st = ws_->styles();
    forExisting(ws_, a_, [&](int r, Cell& c) {
        const int br = r - a_.r1 + 1, bc = c.col - a_.c1 + 1;
        // A number in a date style is converted from the book's serial, which depends on its 1904
        // setting, and is flagged as a date so that setValues can turn it back.
        if (c.type == CellType::Number && st.isDateStyle(c.style)) {
            b(br, bc) = CellValue::number(serialToVbDate(c.num, d1904));
            b.setDate(br, bc, true);
        } else {
            b(br, bc) = ws_->valueOf(c);
        }
    });
}

// Takes the values and rounds plain numbers to the decimals their format shows, so sums over the
// block agree with what is on the sheet: 2.34 under a one-decimal format comes back as 2.3. Dates
// and non-numbers pass through unchanged.
Block Range::ValuesAsDisplayed() const {
    Block b = Values();
    const StyleTable& st = ws_->styles();
    // decimals by style and by the section a number takes (positive, negative, zero); -1: as stored
    QHash<std::uint32_t, std::array<int, 3>> memo;
    forExisting(ws_, a_, [&](int r, Cell& c) {
        const int br = r - a_.r1 + 1, bc = c.col - a_.c1 + 1;
        CellValue& v = b(br, bc);
        if (!v.isNumber() || b.isDate(br, bc)) return;
        const double x = v.asNumber();
        // A format can show positive, negative and zero values differently, so the remembered
        // decimals are kept per section and not just per style.
        const int section = x > 0 ? 0 : x < 0 ? 1 : 2;
        auto it = memo.find(c.style);
        // -2 marks a section that has not been looked up, which keeps it apart from -1, a known
        // answer meaning that the number is left as stored.
        if (it == memo.end()) it = memo.insert(c.style, {-2, -2, -2});
        int& places = (*it)[std::size_t(section)];
        if (places == -2) {
            const QString code = st.numFmtCode(st.xf(c.style).numFmtId);
            int d = 0;
            places = formula::displayedDecimals(code, x, &d) ? d : -1;
        }
        if (places >= 0) v = CellValue::number(formula::roundHalfAway(x, places));
    });
    return b;
}

// Puts one value into each cell of the main area. The check comes before the first write, so a
// protected area is refused with no cell changed, and an empty value is handed to ClearContents
// instead of being stored.
void Range::setValue(const CellValue& v) const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    ws_->checkWritable(a_, false);
    if (v.isEmpty()) { ClearContents(); return; }
    for (int r = a_.r1; r <= a_.r2; ++r)
        for (int c = a_.c1; c <= a_.c2; ++c) ws_->setCell(r, c, v);
}

// Writes a date given in Visual Basic's counting. The serial is computed once for the book's date
// system and then stored as an ordinary number; what makes it a date is the style.
void Range::setDate(double vbDate) const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    ws_->checkWritable(a_, false);
    const double serial = vbDateToSerial(vbDate, ws_->Parent()->Date1904());
    for (int r = a_.r1; r <= a_.r2; ++r)
        for (int c = a_.c1; c <= a_.c2; ++c) {
            ws_->setCell(r, c, CellValue::number(serial));
            Range one(ws_, {r, c, r, c});
            // A cell that already shows dates keeps its own format. Otherwise the format depends
            // on the fraction: 45000 gets "yyyy/m/d", while 45000.5 carries a time of day and gets
            // "yyyy/m/d h:mm".
            if (!ws_->styles().isDateStyle(cellStyleAt(ws_, r, c)))
                one.editXf([&](XfSpec& x) { x.numFmtId = ws_->styles().addNumFmt(std::floor(vbDate) == vbDate ? QStringLiteral("yyyy/m/d") : QStringLiteral("yyyy/m/d h:mm")); }, false);
        }
}

// Enters text as if it had been typed. Parsing is repeated for each cell because the cell's own
// number format takes part in deciding what the text means, so one text may give different values
// across the range.
void Range::setValue(const QString& typed) const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    ws_->checkWritable(a_, false);
    if (typed.isEmpty()) { ClearContents(); return; }
    StyleTable& st = ws_->styles();
    const bool d1904 = ws_->Parent()->Date1904();
    for (int r = a_.r1; r <= a_.r2; ++r)
        for (int c = a_.c1; c <= a_.c2; ++c) {
            const std::uint32_t style = cellStyleAt(ws_, r, c);
            const QString code = st.numFmtCode(st.xf(style).numFmtId);
            const TypedInput in = parseTypedInput(typed, code, d1904);
            // The parsed formula still carries its "=", which enterFormula does not expect.
            if (!in.formula.isEmpty()) { enterFormula(ws_, r, c, in.formula.mid(1)); continue; }
            ws_->setCell(r, c, in.value);
            // The format suggested by the typed text is applied only over General, so a format
            // chosen earlier is not replaced.
            if (!in.suggestedFormat.isEmpty() && st.xf(style).numFmtId == 0) {
                const int id = st.addNumFmt(in.suggestedFormat);
                Range(ws_, {r, c, r, c}).editXf([&](XfSpec& x) { x.numFmtId = id; }, false);
            }
        }
}

void Range::setValues(const Block& b) const { setValues(b, Empty::Clears); }

// Writes a block in stretches of rows: collect the texts of a stretch, look them up in the book
// together, then write the rows. Rows without cells are built in one pass; others are filled cell
// by cell. The parameter empty decides whether an empty block value clears its cell or leaves it
// alone.
void Range::setValues(const Block& b, Empty empty) const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    ws_->checkWritable(a_, false);
    // The smaller of the two sizes wins in each direction: surplus block values are ignored, and
    // surplus cells of the range stay as they are.
    const int rows = std::min(RowsCount(), b.rows()), cols = std::min(ColumnsCount(), b.cols());
    if (rows <= 0 || cols <= 0) return;
    // one mark for the block instead of one per cell
    CalcEngine& engine = ws_->Parent()->calc();
    // The whole written area is marked for recalculation up front. Hold then raises blockMarked
    // for the duration and puts the former value back on destruction, so an exception or an
    // enclosing block write leaves the flag right.
    engine.markDirty(ws_, Area{a_.r1, a_.c1, a_.r1 + rows - 1, a_.c1 + cols - 1});
    struct Hold {
        CalcEngine& e; bool was;
        explicit Hold(CalcEngine& x) : e(x), was(x.blockMarked) { e.blockMarked = true; }
        ~Hold() { e.blockMarked = was; }
    } hold(engine);
    // A block's texts often share their storage (a list repeats its dates, codes and names):
    // a shared text is looked up in the book's strings once. While the block lives, one
    // address and length hold one text. The texts of a stretch of rows are looked up
    // together, in the order of their cells, before the stretch is written: the book numbers
    // new texts in that order, and a long run looks up faster than one text at a time.
    struct Seen { const QChar* data = nullptr; qsizetype size = -1; std::uint32_t entry = 0, pending = 0; };
    // The size is tied to the hash below: 4096 is 2 to the 12th, and shifting a 64-bit product
    // right by 52 leaves 12 bits. Change one and the other must follow.
    constexpr std::size_t kSeen = 4096;
    std::vector<Seen> seen(kSeen);
    Workbook* wb = ws_->Parent();
    std::vector<QStringView> texts;                 // of the stretch, each as first seen
    std::vector<std::uint32_t> entries;
    // The texts are listed row by row, left to right, and writeRow takes them in that same order,
    // so it has to call entryOf exactly once for each cell that isPooled accepts. One call too
    // many or too few shifts all later texts of the stretch.
    std::vector<std::uint64_t> cellTexts;           // per text cell of the stretch: entry, or pending text
    constexpr std::uint64_t kPending = 1ull << 32;
    const auto isPooled = [&b](int r, int c) { return b(r, c).isText() && !b.isDate(r, c); };
    // A row without cells yet (an export's new sheet) gets its cells in one pass, each with the
    // look it showed while empty; many such rows take their blocks from shared pages.
    std::vector<std::uint32_t> colLook(std::size_t(cols), 0);
    // Gathers the look of each column, which an absent cell shows when its row has no format of
    // its own. The lookup does not create entries for plain columns.
    for (int c = 1; c <= cols; ++c)
        if (const auto it = ws_->cols.find(a_.c1 + c - 1); it != ws_->cols.end()) colLook[std::size_t(c - 1)] = it->second.style;
    // A date goes in as its serial where the look it takes shows dates already (a date column
    // of a list): setDate would change nothing else, so such a row stays a plain one.
    const StyleTable& looks = ws_->styles();
    const bool d1904 = wb->Date1904();
    std::vector<char> colShowsDates(std::size_t(cols), 0);
    for (int c = 1; c <= cols; ++c) colShowsDates[std::size_t(c - 1)] = looks.isDateStyle(colLook[std::size_t(c - 1)]);
    // Tells whether a date can be stored as a bare serial: the look the new cell takes, from the
    // formatted row or else the column, must show dates already. An empty value needs no format
    // and passes; a non-number is refused and takes the slower path.
    const auto plainDate = [&](int r, int c, const ::sheet::Row* existing) {
        const CellValue& v = b(r, c);
        if (v.isEmpty()) return true;
        if (!v.isNumber()) return false;
        return existing && existing->customFormat ? looks.isDateStyle(existing->style) : bool(colShowsDates[std::size_t(c - 1)]);
    };
    constexpr int kManyRows = 256;
    std::optional<CellSlabs> slabs;
    // Shared pages pay off from 256 rows on. Smaller blocks leave slabs unset, and each row then
    // keeps its own storage.
    if (rows >= kManyRows) slabs.emplace(std::size_t(rows) * CellSlabs::bytesFor(std::size_t(cols)));
    std::vector<Cell> fresh;
    bool wroteFresh = false;
    std::size_t nextText = 0;
    // Bit 32 separates the two kinds of number: with it set, the low part is an index into this
    // stretch's looked-up entries; without it, the value is the book's string number from an
    // earlier stretch.
    const auto entryOf = [&] {
        const std::uint64_t t = cellTexts[nextText++];
        return t & kPending ? entries[std::size_t(t & ~kPending)] : std::uint32_t(t);
    };
    const auto writeRow = [&](int r) {
        const int row = a_.r1 + r - 1;
        ::sheet::Row* existing = ws_->cells.row(row);
        // The fast path requires a row with neither cells nor formulas, because it replaces the
        // row's cells wholesale. A date that needs a new number format also rules it out, since
        // that is the work of setDate.
        bool plain = !existing || (existing->cells.empty() && existing->formulas.empty());
        for (int c = 1; plain && c <= cols; ++c) plain = !b.isDate(r, c) || plainDate(r, c, existing);
        if (plain) {
            fresh.clear();
            for (int c = 1; c <= cols; ++c) {
                const CellValue& v = b(r, c);
                if (v.isEmpty()) continue;
                Cell cell;
                cell.col = static_cast<std::uint16_t>(a_.c1 + c - 1);
                // The new cell receives explicitly the look it showed while absent: the row's
                // format comes before the column's. Without this the cell would fall back to style
                // 0 as soon as it exists.
                cell.style = existing && existing->customFormat ? existing->style : colLook[std::size_t(c - 1)];
                switch (v.type()) {
                case CellValue::Type::Number:
                    cell.type = CellType::Number;
                    cell.num = b.isDate(r, c) ? vbDateToSerial(v.asNumber(), d1904) : v.asNumber();
                    break;
                case CellValue::Type::Text: cell.type = CellType::String; cell.str = entryOf(); break;
                case CellValue::Type::Boolean: cell.type = CellType::Boolean; cell.num = v.asBoolean() ? 1 : 0; break;
                case CellValue::Type::Error: cell.type = CellType::Error; cell.num = static_cast<double>(v.asError()); break;
                case CellValue::Type::Empty: break;
                }
                fresh.push_back(cell);
            }
            // A row of empty values returns here, before obtainRow, so it does not create an empty
            // row in the store.
            if (fresh.empty()) return;
            ::sheet::Row& target = existing ? *existing : ws_->cells.obtainRow(row);
            if (slabs) slabs->assign(target.cells, fresh.data(), fresh.size());
            else target.cells.assign(fresh.data(), fresh.data() + fresh.size());
            // Cells were added from left to right, so the last one has the highest column.
            ws_->maxCol = std::max(ws_->maxCol, int(fresh.back().col));
            wroteFresh = true;
            return;
        }
        if (slabs && existing) {
            // the cells the row lacks, made at once with the look they showed while empty:
            // a heap block per growing row costs more than the writes
            fresh.clear();
            // Merges the stored cells with those to be added. If a row holds columns 2 and 5 and
            // the block fills 2 to 4, the list becomes 2, new 3, new 4, and then 5 from the tail
            // below.
            const Cell* it = existing->cells.begin();
            const Cell* end = existing->cells.end();
            for (int c = 1; c <= cols; ++c) {
                const int col = a_.c1 + c - 1;
                for (; it != end && it->col < col; ++it) fresh.push_back(*it);
                // A stored cell at this column is not copied yet. it still points at it, so the
                // next turn of the loop above or the tail insertion takes it over.
                if (it != end && it->col == col) continue;
                // Empty values need no cell, and dates get theirs from setDate in the loop that
                // follows.
                if (b(r, c).isEmpty() || b.isDate(r, c)) continue;
                Cell cell;
                cell.col = static_cast<std::uint16_t>(col);
                cell.style = existing->customFormat ? existing->style : colLook[std::size_t(c - 1)];
                fresh.push_back(cell);
            }
            // The row is replaced only when it gains cells. In the example above, 3 gathered plus
            // 1 left makes 4 against 2 stored; equal sizes mean that nothing was missing.
            if (fresh.size() + std::size_t(end - it) > existing->cells.size()) {
                fresh.insert(fresh.end(), it, end);
                slabs->assign(existing->cells, fresh.data(), fresh.size());
            }
        }
        // Dates are tested before texts, in step with isPooled, which does not list a cell flagged
        // as a date. This order keeps the list of texts aligned with the cells.
        for (int c = 1; c <= cols; ++c) {
            const CellValue& v = b(r, c);
            const int col = a_.c1 + c - 1;
            // Under the other setting of empty, an empty block value falls through without
            // touching the cell.
            if (v.isEmpty()) { if (empty == Empty::Clears) ws_->clearCell(row, col); }
            else if (b.isDate(r, c)) Range(ws_, {row, col, row, col}).setDate(v.asNumber());
            else if (v.isText()) ws_->setPooledText(row, col, entryOf());
            else ws_->setCell(row, col, v);
        }
    };
    constexpr int kStretch = 512;
    for (int first = 1; first <= rows; first += kStretch) {
        const int last = std::min(rows, first + kStretch - 1);
        texts.clear();
        cellTexts.clear();
        // A text too long for a cell is refused as it is first seen: the rows above it are
        // written (the callers write into a staged copy or a new book they then drop).
        int refusedRow = 0;
        // The exception is kept instead of leaving at once, so that the rows above the refused
        // text can still be looked up and written before it is thrown again.
        std::exception_ptr refused;
        for (int r = first; r <= last && !refused; ++r)
            for (int c = 1; c <= cols; ++c) {
                if (!isPooled(r, c)) continue;
                const QString& t = b(r, c).asText();
                // Hashes the address of the characters, not the text itself. Two texts that fall
                // on the same slot displace each other, which costs a repeated lookup but mixes
                // nothing up: address and length are compared, and cells already listed hold an
                // index, not a slot.
                Seen& s = seen[(quintptr(t.constData()) >> 3) * 0x9E3779B97F4A7C15ull >> 52 & (kSeen - 1)];
                if (s.data != t.constData() || s.size != t.size()) {
                    try {
                        checkCellText(ws_->Name(), a_.r1 + r - 1, a_.c1 + c - 1, t);
                    } catch (...) {
                        refused = std::current_exception();
                        refusedRow = r;
                        break;
                    }
                    // pending is the index into texts plus one, so that 0 can mean "already has
                    // its book entry". The first new text of a stretch gets 1.
                    s = {t.constData(), t.size(), 0, std::uint32_t(texts.size()) + 1};
                    texts.push_back(t);
                }
                cellTexts.push_back(s.pending ? (s.pending - 1) | kPending : s.entry);
            }
        entries.resize(texts.size());
        wb->internAll(texts.data(), texts.size(), entries.data());
        // Replaces the pending indexes by final entries. They would be meaningless in the next
        // stretch, where texts starts from empty again, while the entry stays valid for a repeated
        // text.
        for (Seen& s : seen)
            if (s.pending) s = {s.data, s.size, entries[s.pending - 1], 0};
        nextText = 0;
        // After a refusal the refused row is left out as a whole, because its list of texts ends
        // in the middle.
        for (int r = first; r <= (refused ? refusedRow - 1 : last); ++r) writeRow(r);
        if (refused) {
            // The fast path fills rows directly, so the sheet has to be told about the change
            // here, before the exception leaves the method.
            if (wroteFresh) ws_->touch();
            std::rethrow_exception(refused);
        }
    }
    if (wroteFresh) ws_->touch();
}

QString Range::Text() const { return cellText(ws_, a_.r1, a_.c1); }

// Gives what one would see when editing the cell: the formula with "=", or else the value in plain
// form. A date is the exception and comes as its displayed text, since its bare serial number
// would say little to a reader.
QString Range::Formula() const {
    const Cell* cell = ws_->cells.cell(a_.r1, a_.c1);
    if (!cell) return QString();
    // The formula is looked for before the value, because a formula cell also holds its last
    // result.
    if (ws_->cells.formulaOf(a_.r1, a_.c1)) return '=' + ws_->formulaText(a_.r1, a_.c1);
    const CellValue v = ws_->valueOf(*cell);
    if (v.isNumber()) {
        if (ws_->styles().isDateStyle(cell->style)) return Text();
        return formatGeneral(v.asNumber());
    }
    if (v.isBoolean()) return v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (v.isError()) return errorText(v.asError());
    return v.asText();
}

// The same formula written relative to its cell: "=A1" standing in B2 becomes "=R[-1]C[-1]". A
// cell without a formula gives the same text as Formula.
QString Range::FormulaR1C1() const {
    if (!ws_->cells.formulaOf(a_.r1, a_.c1)) return Formula();
    const QString a1 = '=' + ws_->formulaText(a_.r1, a_.c1);
    return formula::convertNotation(a1, formula::Notation::A1, formula::Notation::R1C1, a_.r1, a_.c1);
}

// The text is translated anew for every cell, since relative references depend on where they
// stand: "=R[-1]C" is "=A1" in A2 and "=B1" in B2. Anything that is not a formula, a lone "="
// included, is entered as typed text.
void Range::setFormulaR1C1(const QString& f) const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    if (!(f.startsWith('=') && f.size() > 1)) { setValue(f); return; }
    ws_->checkWritable(a_, false);
    for (int r = a_.r1; r <= a_.r2; ++r)
        for (int c = a_.c1; c <= a_.c2; ++c) {
            QString error;
            QString a1 = formula::convertNotation(f, formula::Notation::R1C1, formula::Notation::A1, r, c, &error);
            if (!error.isEmpty())
                throw SheetError(QStringLiteral("单元格 %1 的公式“%2”无效：%3").arg(columnName(c) + QString::number(r), f, error));
            if (a1.startsWith('=')) a1.remove(0, 1);
            checkFormulaText(ws_->Name(), r, c, a1);
            ws_->setFormulaCell(r, c, a1);
        }
}

void Range::Calculate() const {
    // the formulas of a range depend on the rest of the book; a full pass keeps them consistent
    ws_->Parent()->calc().recalcAll();
}

bool Range::HasFormula() const {
    return ws_->cells.formulaOf(a_.r1, a_.c1) != 0;
}

// Stores the same formula text in each cell without shifting its references: "=A1" over B1:B3
// reads A1 three times. A text that does not start with "=" goes through the typed-text route.
void Range::setFormula(const QString& f) const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    if (f.startsWith('=') && f.size() > 1) {
        ws_->checkWritable(a_, false);
        for (int r = a_.r1; r <= a_.r2; ++r)
            for (int c = a_.c1; c <= a_.c2; ++c) enterFormula(ws_, r, c, f.mid(1));
    } else {
        setValue(f);
    }
}

void Range::setFormulas(const std::function<void(int row, int col, QString& text)>& formulaOf) const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    ws_->checkWritable(a_, false);
    // a column of one formula moved down row by row is held as one group, not a record per cell
    FilledColumn column(ws_);
    QString text;
    for (int r = a_.r1; r <= a_.r2; ++r)
        for (int c = a_.c1; c <= a_.c2; ++c) {
            // text is one string reused for all cells, so the callback finds the previous cell's
            // text in it and has to set it anew on each call.
            formulaOf(r, c, text);
            if (text.startsWith('=') && text.size() > 1) enterFormula(ws_, r, c, text.mid(1), &column);
            else Range(ws_, Area{r, c, r, c}).setValue(text);
        }
    // Closing completes the column's formulas, so it has to come before the calculation that reads
    // them.
    column.close();
    // a filled-down column that reads only what lies above it needs no graph to be calculated
    ws_->Parent()->calc().calculateInOrder(ws_, a_);
}

// ---- formats -----------------------------------------------------------------------------

const XfSpec& Range::firstXf() const {
    // Edits of looks may still be waiting to be made together; settling them for this area first
    // makes the style read below reflect what was last set.
    settleLooks(*ws_, a_);
    return ws_->styles().xf(cellStyleAt(ws_, a_.r1, a_.c1));
}

namespace {
// The common route of all format edits: check protection, then try to join or run the edit over a
// single area, else apply it directly. owned says that f carries its own data and may be kept for
// later; without it f may refer to the caller's local variables and must have run before this
// returns.
void editXfOf(Worksheet* ws, const Area& a, const std::vector<Area>& more, const std::function<void(XfSpec&)>& f, bool formatOnly, bool owned) {
    std::vector<Area> areas{a};
    areas.insert(areas.end(), more.begin(), more.end());
    if (formatOnly)
        for (const Area& b : areas) ws->checkWritable(b, true);
    // one area: with the other edits of an open LookSeries, or alone in one pass over the cells
    if (more.empty() && editLooks(*ws, a, f, owned)) return;
    if (more.empty()) return applyXfEdit(*ws, areas, f);
    // An edit over several areas is applied at once. Waiting edits anywhere on the sheet go first,
    // or an older one could later be laid over this newer one.
    settleLooks(*ws, Area{1, 1, kMaxRows, kMaxCols});
    applyXfEdit(*ws, areas, f);
}
} // namespace

// formatOnly asks for the protection check of a format change. Writers that have already passed
// the contents check hand in false.
void Range::editXf(const std::function<void(XfSpec&)>& f, bool formatOnly) const { editXfOf(ws_, a_, more_, f, formatOnly, false); }
// For edits whose function captures by value or refers only to things that outlive the call,
// because the function may run after the caller has returned.
void Range::editXfOwned(const std::function<void(XfSpec&)>& f) const { editXfOf(ws_, a_, more_, f, true, true); }

namespace {

// Many blocks one below the other over rows that hold every cell of the blocks' columns
// already (the bands of a long voucher table): their looks are gathered in slices side by
// side in the order the edit meets them, mapped in that order, and set in slices again. False,
// with nothing changed, for anything else.
template <class Mapped> bool editBlocksInPlace(Worksheet& ws, const std::vector<Area>& areas, Mapped& mapped) {
    constexpr long long kManyRows = 16384;
    long long rows = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Area& a = areas[i];
        // Each block must begin below the end of the one before. No two blocks then share a row,
        // which lets the slices write at the same time without meeting in one.
        if (wholeColumns(a) || wholeRows(a) || a.r1 > a.r2 || a.c1 > a.c2 || (i && a.r1 <= areas[i - 1].r2)) return false;
        rows += a.r2 - a.r1 + 1;
    }
    // Below 16384 rows in total, or with a single area, the ordinary way in applyXfEdit is used.
    if (rows < kManyRows || areas.size() < 2) return false;
    const std::uint32_t X = std::uint32_t(ws.styles().xfCount());
    const int parts = std::min<int>(int(areas.size()), std::max(1, usableProcessors()) * 4);
    struct Part { std::vector<std::uint32_t> looks; bool fits = true; };
    std::vector<Part> found(static_cast<std::size_t>(parts));
    // Cuts the areas into nearly equal slices without gaps: 10 areas in 4 parts give 0-2, 2-5, 5-7
    // and 7-10, each end being the next start.
    const auto range = [&](int p) { return std::pair<std::size_t, std::size_t>(areas.size() * std::size_t(p) / std::size_t(parts), areas.size() * std::size_t(p + 1) / std::size_t(parts)); };
    // the row's cells of the block's columns, when it holds every one of them
    const auto cellsOf = [&](::sheet::Row* row, const Area& a) -> Cell* {
        // A row with a format of its own is turned down, and so is a row that lacks cells; either
        // sends the whole edit back to the general path.
        if (!row || row->customFormat) return nullptr;
        Cell* c = std::lower_bound(row->cells.begin(), row->cells.end(), a.c1, [](const Cell& x, int col) { return x.col < col; });
        const std::size_t width = std::size_t(a.c2 - a.c1 + 1);
        // Columns ascend without repeats, so if the first cell is c1 and the one width - 1 further
        // on is c2, those between must all be there. The size test comes first, so no cell beyond
        // the end of the row is read.
        if (std::size_t(row->cells.end() - c) < width || c->col != a.c1 || c[width - 1].col != a.c2) return nullptr;
        return c;
    };
    // This first pass only reads the sheet. Each slice notes its distinct looks in the order met,
    // and a slice that does not fit stops early with no cell changed.
    runParallel(parts, [&](int p) {
        Part& part = found[std::size_t(p)];
        std::vector<char> seen(X, 0);
        const auto [from, to] = range(p);
        for (std::size_t i = from; i < to && part.fits; ++i) {
            const Area& a = areas[i];
            for (int r = a.r1; r <= a.r2 && part.fits; ++r) {
                const Cell* c = cellsOf(ws.cells.row(r), a);
                if (!c) { part.fits = false; break; }
                for (int k = 0; k <= a.c2 - a.c1; ++k) {
                    const std::uint32_t s = c[k].style;
                    if (s >= X) { part.fits = false; break; }
                    if (!seen[s]) { seen[s] = 1; part.looks.push_back(s); }
                }
            }
        }
    });
    for (const Part& part : found)
        if (!part.fits) return false;
    // the looks in the order the edit meets them, each mapped once
    std::vector<std::uint32_t> to(X, 0);
    std::vector<char> done(X, 0);
    // The mapping runs on one thread because it adds entries to the style table. Going through the
    // slices in order gives new styles the same numbers as a serial walk would, however many
    // slices there were.
    for (const Part& part : found)
        for (const std::uint32_t s : part.looks)
            if (!done[s]) { done[s] = 1; to[s] = mapped(s); }
    // The second pass rewrites style numbers through the finished table, which is now only read.
    runParallel(parts, [&](int p) {
        const auto [from, last] = range(p);
        for (std::size_t i = from; i < last; ++i) {
            const Area& a = areas[i];
            for (int r = a.r1; r <= a.r2; ++r) {
                Cell* c = cellsOf(ws.cells.row(r), a);
                for (int k = 0; k <= a.c2 - a.c1; ++k) c[k].style = to[c[k].style];
            }
        }
    });
    // Cells were changed directly, so the sheet's highest used column is updated here, after the
    // parallel work.
    for (const Area& a : areas) ws.maxCol = std::max(ws.maxCol, a.c2);
    return true;
}

} // namespace

// Applies f to the looks of all areas. Whole sheets, whole columns, whole rows and plain blocks
// are treated differently, because a format may sit on a column, a row or a cell, and a cell shows
// its own before its row's and its row's before its column's.
void applyXfEdit(Worksheet& sheet, const std::vector<Area>& areas, const std::function<void(XfSpec&)>& f) {
    Worksheet* ws_ = &sheet;
    StyleTable& st = ws_->styles();
    // one memo for every area, by look: a range of many areas costs a style lookup per
    // distinct look, and a large area asks for the same few looks millions of times
    constexpr std::uint32_t kNone = UINT32_MAX;
    // Indexed by style number and sized to the table as it is now. Styles that f adds during the
    // edit have higher numbers and go to farMemo instead.
    std::vector<std::uint32_t> memo(st.xfCount(), kNone);
    QHash<std::uint32_t, std::uint32_t> farMemo;   // looks added meanwhile, or past the table
    auto mapped = [&](std::uint32_t old) {
        const bool far = old >= memo.size();
        if (!far && memo[old] != kNone) return memo[old];
        if (far)
            if (const auto it = farMemo.constFind(old); it != farMemo.constEnd()) return *it;
        // f works on a copy: the entry is shared by all cells of that look, including those
        // outside the edited areas.
        XfSpec x = st.xf(old);
        f(x);
        const std::uint32_t now = st.addXf(x);
        return (far ? farMemo[old] : memo[old]) = now;
    };
    // the column looks of the last block's columns (blocks of many areas share them)
    std::vector<std::uint32_t> colLook;
    // An end of -1 means that no column looks are held. The branches that change columns set it
    // back, or a later block would give new cells the old column look.
    int lookC1 = 0, lookC2 = -1;
    if (editBlocksInPlace(*ws_, areas, mapped)) return touchLooks(*ws_);
    for (const Area& a : areas) {
        if (wholeColumns(a) && wholeRows(a)) {
            // every cell: the columns, the formatted rows and the cells with a look of their own
            // change, so a cell without one shows its row's or its column's changed look
            for (int c = 1; c <= kMaxCols; ++c) {
                // Creates properties for columns that had none, so every column carries the
                // changed look and cells that do not exist yet show it as well.
                ColProps& p = ws_->cols[c];
                p.style = mapped(p.style);
            }
            lookC2 = -1;
            xlsx::fileOf(*ws_).colsDirty = true;
            ws_->cells.forEachRowMutable([&](int, ::sheet::Row& row) {
                if (row.customFormat) row.style = mapped(row.style);
                for (Cell& cell : row.cells) cell.style = mapped(cell.style);
            });
        } else if (wholeColumns(a)) {
            for (int c = a.c1; c <= a.c2; ++c) {
                ColProps& p = ws_->cols[c];
                p.style = mapped(p.style);
            }
            lookC2 = -1;
            xlsx::fileOf(*ws_).colsDirty = true;
            ws_->cells.forEachRowMutable([&](int, ::sheet::Row& row) {
                // A formatted row hides the column's look. Its cells in these columns therefore
                // have to exist and carry the row's look before the edit is applied, or the
                // column's change would not show there.
                if (row.customFormat) {
                    for (int c = a.c1; c <= a.c2; ++c) {
                        Cell& cell = row.obtain(c);
                        // A cell that was just made has style 0 and no content; it takes over the
                        // row's look, which the loop below then changes with the others.
                        if (cell.style == 0 && cell.type == CellType::Empty) cell.style = row.style;
                    }
                }
                for (Cell& cell : row.cells)
                    if (cell.col >= a.c1 && cell.col <= a.c2) cell.style = mapped(cell.style);
            });
        } else if (wholeRows(a)) {
            // the formatted columns in runs of one look
            struct Run { int c1, c2; std::uint32_t style; };
            // Neighbouring columns of one look are joined so that each row below asks for one
            // mapping per run: columns 3 to 6 in the same style make a single entry.
            std::vector<Run> runs;
            for (const auto& [c, p] : ws_->cols) {
                if (!p.style) continue;
                if (!runs.empty() && runs.back().c2 == c - 1 && runs.back().style == p.style) runs.back().c2 = c;
                else runs.push_back({c, c, p.style});
            }
            for (int r = a.r1; r <= a.r2; ++r) {
                ::sheet::Row& row = ws_->cells.obtainRow(r);
                const bool wasFormatted = row.customFormat;
                // A row without a format starts from style 0, whatever number its unused style
                // field holds.
                row.style = mapped(wasFormatted ? row.style : 0);
                row.customFormat = true;
                for (Cell& cell : row.cells) cell.style = mapped(cell.style);
                // a cell that showed its column's look keeps it, changed, over the row's new one;
                // one that showed the row's look (or whose changed column look is the row's)
                // needs no cell of its own
                if (wasFormatted) continue;
                for (const Run& run : runs) {
                    // Say column C has a fill and row 5 becomes bold. C5 showed the fill, so it
                    // needs a cell with fill and bold, while the row's own new look is bold alone.
                    const std::uint32_t look = mapped(run.style);
                    if (look == row.style) continue;
                    for (int c = run.c1; c <= run.c2; ++c)
                        if (!row.find(c)) row.obtain(c).style = look;
                }
            }
        } else {
            // a cell without a look of its own shows its row's, else its column's (which this
            // branch leaves as they are)
            if (a.c1 != lookC1 || a.c2 != lookC2) {
                // Holds the looks that absent cells in these columns show. Following blocks over
                // the same columns reuse them.
                colLook.clear();
                for (int c = a.c1; c <= a.c2; ++c) {
                    const auto col = ws_->cols.find(c);
                    colLook.push_back(col != ws_->cols.end() ? col->second.style : 0);
                }
                lookC1 = a.c1;
                lookC2 = a.c2;
            }
            const std::size_t width = std::size_t(a.c2 - a.c1 + 1);
            // many rows growing at once take their blocks from shared pages: a heap block per row
            // costs more than the rest of the work
            constexpr int kManyRows = 256;
            std::optional<CellSlabs> slabs;
            if (a.r2 - a.r1 >= kManyRows) slabs.emplace(std::size_t(a.r2 - a.r1 + 1) * CellSlabs::bytesFor(width));
            std::vector<Cell> merged;
            for (int r = a.r1; r <= a.r2; ++r) {
                ::sheet::Row& row = ws_->cells.obtainRow(r);
                // Counts the cells the row already has within the block. When none is missing, the
                // styles are changed in place and the row needs no new storage.
                std::size_t have = 0;
                for (const Cell& cell : row.cells) have += cell.col >= a.c1 && cell.col <= a.c2;
                if (have == width) {
                    for (Cell& cell : row.cells)
                        if (cell.col >= a.c1 && cell.col <= a.c2) cell.style = mapped(cell.style);
                    continue;
                }
                // the row with its missing cells, made in one pass and one allocation
                merged.clear();
                // For a row holding B and E and a block over B:D, width is 3 and have is 1, so 2 +
                // 3 - 1 = 4 cells are needed: B, C, D, E.
                merged.reserve(row.cells.size() + width - have);
                const Cell* it = row.cells.begin();
                const Cell* end = row.cells.end();
                for (; it != end && it->col < a.c1; ++it) merged.push_back(*it);
                for (int c = a.c1; c <= a.c2; ++c) {
                    Cell cell;
                    if (it != end && it->col == c) {
                        cell = *it++;
                    } else {
                        cell.col = static_cast<std::uint16_t>(c);
                        // The missing cell first gets the look it showed until now and is then
                        // mapped like the rest, so an edit of one property does not lose the row's
                        // or column's other formatting.
                        cell.style = row.customFormat ? row.style : colLook[std::size_t(c - a.c1)];
                    }
                    cell.style = mapped(cell.style);
                    merged.push_back(cell);
                }
                for (; it != end; ++it) merged.push_back(*it);
                if (slabs) slabs->assign(row.cells, merged.data(), merged.size());
                else row.cells.assign(merged.data(), merged.data() + merged.size());
            }
            if (a.r1 <= a.r2 && a.c1 <= a.c2) ws_->maxCol = std::max(ws_->maxCol, a.c2);
        }
    }
    touchLooks(*ws_);
}

QString Range::NumberFormat() const { return ws_->styles().numFmtCode(firstXf().numFmtId); }
void Range::setNumberFormat(const QString& f) const {
    const int id = ws_->styles().addNumFmt(f);
    // The format is registered before the edit and captured by number, so the function holds
    // nothing that ends with this call.
    editXfOwned([id](XfSpec& x) { x.numFmtId = id; });
}
QString Range::NumberFormatLocal() const { return toLocalFormat(NumberFormat()); }
void Range::setNumberFormatLocal(const QString& f) const { setNumberFormat(fromLocalFormat(f)); }

namespace {
// Names the alignment as the file format spells it. General and unknown values give an empty
// string, which is how "not set" is stored.
QString hName(int v) {
    switch (v) {
    case xlHAlignLeft: return QStringLiteral("left");
    case xlHAlignCenter: return QStringLiteral("center");
    case xlHAlignRight: return QStringLiteral("right");
    case xlHAlignFill: return QStringLiteral("fill");
    case xlHAlignJustify: return QStringLiteral("justify");
    case xlHAlignCenterAcrossSelection: return QStringLiteral("centerContinuous");
    case xlHAlignDistributed: return QStringLiteral("distributed");
    default: return QString();
    }
}
// Runs hName backwards by trying each value, so the names stand in one place only. An empty or
// unknown name reads as general.
int hValue(const QString& s) {
    for (int v : {int(xlHAlignLeft), int(xlHAlignCenter), int(xlHAlignRight), int(xlHAlignFill), int(xlHAlignJustify),
                  int(xlHAlignCenterAcrossSelection), int(xlHAlignDistributed)})
        if (hName(v) == s) return v;
    return xlHAlignGeneral;
}
// Bottom has no name here and is stored as empty; vValue correspondingly reads an empty name as
// bottom.
QString vName(int v) {
    switch (v) {
    case xlVAlignTop: return QStringLiteral("top");
    case xlVAlignCenter: return QStringLiteral("center");
    case xlVAlignJustify: return QStringLiteral("justify");
    case xlVAlignDistributed: return QStringLiteral("distributed");
    default: return QString();     // bottom is the default
    }
}
int vValue(const QString& s) {
    for (int v : {int(xlVAlignTop), int(xlVAlignCenter), int(xlVAlignJustify), int(xlVAlignDistributed)})
        if (vName(v) == s) return v;
    return xlVAlignBottom;
}
} // namespace

int Range::HorizontalAlignment() const { return hValue(firstXf().hAlign); }
void Range::setHorizontalAlignment(int v) const { const QString n = hName(v); editXf([&](XfSpec& x) { x.hAlign = n; }); }
int Range::VerticalAlignment() const { return vValue(firstXf().vAlign); }
void Range::setVerticalAlignment(int v) const { const QString n = vName(v); editXf([&](XfSpec& x) { x.vAlign = n; }); }
bool Range::WrapText() const { return firstXf().wrap; }
void Range::setWrapText(bool v) const { editXf([&](XfSpec& x) { x.wrap = v; }); }
int Range::IndentLevel() const { return firstXf().indent; }
// An indent above 0 on a cell of general alignment also sets it to the left, because indenting
// needs a side to start from. Setting it back to 0 leaves the alignment as it then is.
void Range::setIndentLevel(int v) const {
    if (v < 0 || v > 250) throw SheetError(QStringLiteral("缩进级别 %1 超出范围 0-250").arg(v));
    editXf([&](XfSpec& x) {
        x.indent = v;
        if (v > 0 && x.hAlign.isEmpty()) x.hAlign = QStringLiteral("left");
    });
}
void Range::InsertIndent(int delta) const {
    editXf([&](XfSpec& x) {
        // Works from each look's own indent, so cells of different depth keep their distance.
        // Results are held to the limits instead of being refused: 248 + 5 gives 250, and 1 - 3
        // gives 0.
        x.indent = std::clamp(x.indent + delta, 0, 250);
        if (x.indent > 0 && x.hAlign.isEmpty()) x.hAlign = QStringLiteral("left");
    });
}
bool Range::Locked() const { return firstXf().locked; }
void Range::setLocked(bool v) const { editXf([&](XfSpec& x) { x.locked = v; }); }

QString Range::Style() const {
    const int id = firstXf().xfId;
    return id == 0 ? QStringLiteral("Normal") : QStringLiteral("Style%1").arg(id);
}

void Range::setStyle(const QString& name) const {
    StyleTable& st = ws_->styles();
    const int sx = st.namedStyle(name);
    // A copy, captured by value below, since the edit may run after this method has ended.
    const XfSpec base = st.styleXf(sx);
    // The built-in number styles include the number format only: a cell keeps its font, fill,
    // borders and alignment, as the spreadsheet applies them.
    static const QStringList numberOnly = {QStringLiteral("Comma"), QStringLiteral("千位分隔"), QStringLiteral("Currency"),
                                           QStringLiteral("货币"), QStringLiteral("Percent"), QStringLiteral("百分比")};
    // The names are compared as given, in English and in Chinese; any other style also brings its
    // font, fill and borders.
    const bool onlyNumber = numberOnly.contains(name);
    editXfOwned([sx, base, onlyNumber](XfSpec& x) {
        x.xfId = sx;
        x.numFmtId = base.numFmtId;
        if (onlyNumber) return;
        x.fontId = base.fontId;
        x.fillId = base.fillId;
        x.borderId = base.borderId;
    });
}

void Range::Merge() const {
    ws_->checkWritable(a_, true);
    // One cell cannot be merged. This returns before older merges are removed, so a merge that
    // covers the cell stays.
    if (RowsCount() == 1 && ColumnsCount() == 1) return;
    auto& m = ws_->merges;
    // Drops the merges that touch the new one, since merged areas must not overlap. Two areas are
    // apart when one lies wholly above, below, left or right of the other: A1:B2 and B2:C3 share
    // B2, so the older one goes.
    m.erase(std::remove_if(m.begin(), m.end(), [&](const Area& x) {
        return !(x.r2 < a_.r1 || x.r1 > a_.r2 || x.c2 < a_.c1 || x.c1 > a_.c2);
    }), m.end());
    // only the top-left value survives a merge
    forExisting(ws_, a_, [&](int r, Cell& c) {
        if (r == a_.r1 && c.col == a_.c1) return;
        // Only content and formula are removed. The cell stays with its style, which keeps, for
        // example, the borders along the merged area.
        c.type = CellType::Empty;
        ws_->cells.setFormulaOf(r, c.col, 0);
    });
    m.push_back(a_);
    ws_->mergesDirty = true;
    ws_->touch();
}

// A merge goes as a whole as soon as it shares one cell with the range, even if it reaches beyond
// it. Values are not touched.
void Range::UnMerge() const {
    ws_->checkWritable(a_, true);
    auto& m = ws_->merges;
    m.erase(std::remove_if(m.begin(), m.end(), [&](const Area& x) {
        return !(x.r2 < a_.r1 || x.r1 > a_.r2 || x.c2 < a_.c1 || x.c1 > a_.c2);
    }), m.end());
    ws_->mergesDirty = true;
    ws_->touch();
}

// True when one single merge contains the whole main area; a range that merely overlaps a merge
// gives false.
bool Range::MergeCells() const {
    for (const Area& m : ws_->merges)
        if (a_.r1 >= m.r1 && a_.r2 <= m.r2 && a_.c1 >= m.c1 && a_.c2 <= m.c2) return true;
    return false;
}

// A hidden column reports 0 whatever width it has stored, and a negative stored width means that
// none was set.
double Range::ColumnWidth() const {
    auto it = ws_->cols.find(a_.c1);
    if (it == ws_->cols.end()) return ws_->StandardWidth();
    if (it->second.hidden) return 0;
    return it->second.width < 0 ? ws_->StandardWidth() : it->second.width;
}

void Range::setColumnWidth(double w) const {
    if (w < 0 || w > 255) throw SheetError(QStringLiteral("列宽 %1 超出范围 0-255").arg(w));
    // The option is stored as a lock, not as a permission: on a protected sheet the change goes
    // through only if "formatColumns" is present and false. A missing entry counts as locked.
    if (ws_->protection_.on && !(ws_->protection_.options.count(QStringLiteral("formatColumns")) && !ws_->protection_.options.at(QStringLiteral("formatColumns"))))
        throw SheetError(QStringLiteral("工作表“%1”受保护，不能修改列宽").arg(ws_->Name()));
    std::vector<Area> areas{a_};
    areas.insert(areas.end(), more_.begin(), more_.end());   // every area of "E:E,H:H"
    for (const Area& area : areas)
        for (int c = area.c1; c <= area.c2; ++c) {
            ColProps& p = ws_->cols[c];
            // Width 0 hides the column and leaves the stored width alone, so showing it again
            // brings the old width back. Any other width also makes a hidden column visible.
            if (w == 0) p.hidden = true;
            else { p.width = w; p.customWidth = true; p.hidden = false; }
        }
    ws_->colsDirty = true;
    ws_->touch();
}

double Range::RowHeight() const {
    const ::sheet::Row* row = ws_->cells.row(a_.r1);
    if (!row) return ws_->StandardHeight();
    if (row->hidden) return 0;
    // A height that is not above 0 means that none was set, and the sheet's standard height
    // applies.
    return row->height > 0 ? row->height : ws_->StandardHeight();
}

void Range::setRowHeight(double h) const {
    if (h < 0 || h > 409) throw SheetError(QStringLiteral("行高 %1 超出范围 0-409").arg(h));
    // The same rule as for column widths: on a protected sheet "formatRows" must be present and
    // false for the change to be allowed.
    if (ws_->protection_.on && !(ws_->protection_.options.count(QStringLiteral("formatRows")) && !ws_->protection_.options.at(QStringLiteral("formatRows"))))
        throw SheetError(QStringLiteral("工作表“%1”受保护，不能修改行高").arg(ws_->Name()));
    // Rows are created as needed, because a height has to be stored even where no cell exists. As
    // with columns, 0 hides the row and keeps its former height.
    for (int r = a_.r1; r <= a_.r2; ++r) {
        ::sheet::Row& row = ws_->cells.obtainRow(r);
        if (h == 0) row.hidden = true;
        else { row.height = float(h); row.customHeight = true; row.hidden = false; }
    }
    ws_->touch();
}

// Only an area of whole columns is answered from the columns; any other range reports on its first
// row.
bool Range::Hidden() const {
    if (wholeColumns(a_)) {
        auto it = ws_->cols.find(a_.c1);
        return it != ws_->cols.end() && it->second.hidden;
    }
    const ::sheet::Row* row = ws_->cells.row(a_.r1);
    return row && row->hidden;
}

// Whole columns are tested first, so the entire sheet is hidden by its columns. A part of a row or
// column cannot be hidden and is refused.
void Range::setHidden(bool h) const {
    if (wholeColumns(a_)) {
        for (int c = a_.c1; c <= a_.c2; ++c) ws_->cols[c].hidden = h;
        ws_->colsDirty = true;
    } else if (wholeRows(a_)) {
        for (int r = a_.r1; r <= a_.r2; ++r) ws_->cells.obtainRow(r).hidden = h;
    } else {
        throw SheetError(QStringLiteral("只能隐藏整行或整列（区域 %1）").arg(Address()));
    }
    ws_->touch();
}

// Empties the cells and leaves formats in place. Further areas are cleared first through a call of
// their own, each with its own protection check and mark for recalculation.
void Range::ClearContents() const {
    ChangeScope change(ws_, a_);
    CalcScope calc(ws_->Parent());
    for (const Area& m : more_) Range(ws_, m).ClearContents();
    ws_->checkWritable(a_, false);
    ws_->Parent()->calc().markDirty(ws_, a_);
    // In a group of shared formulas one cell holds the text and the others refer to it. Those
    // holders are found first and released before their formulas go, so that group members outside
    // the range do not lose their text.
    std::vector<std::pair<int, int>> masters;
    forExisting(ws_, a_, [&](int r, Cell& c) {
        // Formula slots count from 1 and 0 means no formula, hence slot - 1 as the index.
        const std::uint32_t slot = ws_->cells.formulaOf(r, c.col);
        if (slot && ws_->formulas[slot - 1].kind == FormulaRec::Shared && !ws_->formulas[slot - 1].text.isEmpty())
            masters.emplace_back(r, c.col);
    });
    for (auto [r, c] : masters) ws_->releaseSharedMaster(r, c);
    std::vector<std::pair<int, int>> gone;
    forExisting(ws_, a_, [&](int r, Cell& c) {
        if (ws_->cells.formulaOf(r, c.col)) {
            ws_->formulasChanged = true;
            ws_->Parent()->calc().formulaChanged();
            ws_->cells.setFormulaOf(r, c.col, 0);
        }
        c.type = CellType::Empty;
        c.num = 0;
        // A cell with neither content nor style is no longer needed. It is noted here and erased
        // after the walk, because erasing would shift the row's cells while they are being
        // visited.
        if (c.style == 0) gone.emplace_back(r, c.col);
    });
    for (auto [r, c] : gone) ws_->cells.eraseCell(r, c);
    ws_->touch();
}

// The counterpart of ClearContents: styles go back to 0 and values stay. Cells that held nothing
// but a format are collected and erased after the walk.
void Range::ClearFormats() const {
    ws_->checkWritable(a_, true);
    std::vector<std::pair<int, int>> gone;
    forExisting(ws_, a_, [&](int r, Cell& c) {
        c.style = 0;
        if (c.type == CellType::Empty) gone.emplace_back(r, c.col);
    });
    for (auto [r, c] : gone) ws_->cells.eraseCell(r, c);
    if (wholeColumns(a_)) {
        // The count test keeps columns that never had properties from getting an entry just to be
        // reset.
        for (int c = a_.c1; c <= a_.c2; ++c) if (ws_->cols.count(c)) ws_->cols[c].style = 0;
        ws_->colsDirty = true;
    }
    if (wholeRows(a_)) {
        for (int r = a_.r1; r <= a_.r2; ++r) if (::sheet::Row* row = ws_->cells.row(r)) { row->customFormat = false; row->style = 0; }
    }
    // merges across the range go; without any the merges stand as read
    if (std::any_of(ws_->merges.begin(), ws_->merges.end(), [&](const Area& m) {
            return !(m.r2 < a_.r1 || m.r1 > a_.r2 || m.c2 < a_.c1 || m.c1 > a_.c2);
        }))
        UnMerge();
    touchLooks(*ws_);
}

void Range::Clear() const {
    // Styled cells survive this step as empty ones; the format step then finds them empty and
    // erases them.
    ClearContents();
    ClearFormats();
}

void Range::Select() const {
    ws_->Activate();
    ws_->setSelection(a_, {a_.r1, a_.c1});
    auto& trail = ws_->selectTrail_;
    // The trail keeps the last 8 selected corners and gives up the oldest when a ninth arrives.
    if (trail.size() >= 8) trail.erase(trail.begin());
    trail.push_back({a_.r1, a_.c1});
    // The event is raised last, so a handler that asks for the selection already sees the new one.
    if (Application* app = ws_->application()) app->raiseSelectionChange(*ws_, a_);
}

// A cell inside the present selection becomes the active one without changing the selection. A
// cell outside it becomes the selection itself.
void Range::Activate() const {
    ws_->Activate();
    const Area sel = ws_->selection_;
    if (a_.r1 >= sel.r1 && a_.r1 <= sel.r2 && a_.c1 >= sel.c1 && a_.c1 <= sel.c2) ws_->setSelection(sel, {a_.r1, a_.c1});
    else ws_->setSelection({a_.r1, a_.c1, a_.r1, a_.c1}, {a_.r1, a_.c1});
}

// ---- find --------------------------------------------------------------------------------

std::optional<Range> Range::Find(const QString& what, std::optional<Range> after, XlFindLookIn lookIn,
                                 XlLookAt lookAt, XlSearchOrder order, XlSearchDirection dir, bool matchCase) const {
    if (what.isEmpty()) return std::nullopt;
    // The settings are remembered even if nothing is found, but an empty search text has already
    // returned and leaves the former ones in place.
    ws_->application()->lastFind = Application::FindParams{what, lookIn, lookAt, order, dir, matchCase, true};
    bool anything = false;
    const QRegularExpression re = wildcardRegex(what, lookAt == xlWhole, matchCase, &anything);
    // Decides what text of a cell is searched: the formula with "=", the displayed text, or the
    // editable form from Formula. An empty cell without a formula is never a hit.
    auto matches = [&](int r, const Cell& c) {
        const bool hasFormula = ws_->cells.formulaOf(r, c.col) != 0;
        if (c.type == CellType::Empty && !hasFormula) return false;
        QString text;
        if (lookIn == xlFormulas && hasFormula) text = '=' + ws_->formulaText(r, c.col);
        else if (lookIn == xlValues) text = cellText(ws_, r, c.col);
        else text = Range(ws_, {r, c.col, r, c.col}).Formula();
        // A pattern made of stars alone fits any text, but here it stands for "a cell with
        // something in it", so an empty text is no hit.
        if (anything) return !text.isEmpty();
        return re.match(text).hasMatch();
    };
    const Area a = a_;
    // Without a start cell the search starts from the last cell of the range. Going forward,
    // nothing lies beyond it, so it wraps round and the first cell is examined first.
    const Area start = after ? after->a_ : Area{a.r2, a.c2, a.r2, a.c2};
    // keys order the cells the way the search walks them
    auto keyOf = [&](int r, int c) -> std::pair<int, int> { return order == xlByRows ? std::make_pair(r, c) : std::make_pair(c, r); };
    const auto sk = keyOf(start.r1, start.c1);
    bool haveBest = false, haveWrap = false;
    std::pair<int, int> best, wrap;
    int bestR = 0, bestC = 0, wrapR = 0, wrapC = 0;
    const bool byRowsFast = order == xlByRows;
    const int lastRow = std::min(a.r2, ws_->cells.maxRow());
    // Keeps two candidates: the nearest hit beyond the start, and the hit furthest back for
    // wrapping round. With hits in A2, A5 and A9 and a forward search after A5, best is A9 and
    // wrap is A2; after A9 there is no best, and A2 is returned.
    auto consider = [&](int r, const Cell& c) {
        const auto k = keyOf(r, c.col);
        const bool forward = dir == xlNext;
        const bool beyond = forward ? k > sk : k < sk;
        if (beyond) {
            // Positions are compared before the text is tested, because making and matching a
            // cell's text is the costly part.
            if (!haveBest || (forward ? k < best : k > best)) {
                if (matches(r, c)) { haveBest = true; best = k; bestR = r; bestC = c.col; }
            }
        } else if (!haveWrap || (forward ? k < wrap : k > wrap)) {
            if (matches(r, c)) { haveWrap = true; wrap = k; wrapR = r; wrapC = c.col; }
        }
    };
    // Searching backwards by rows can stop at its first hit, since rows and cells are walked in
    // exactly that order.
    if (byRowsFast && dir == xlPrevious) {
        // walk backwards from the start; the first hit before it wins, else the last overall
        for (int r = std::min(start.r1, lastRow); r >= a.r1 && !haveBest; --r) {
            const ::sheet::Row* row = ws_->cells.row(r);
            if (!row) continue;
            for (auto it = row->cells.rbegin(); it != row->cells.rend(); ++it) {
                if (it->col < a.c1 || it->col > a.c2) continue;
                // In the start row only the cells left of the start come before it. The start cell
                // itself is reached by wrapping round, as the last possibility.
                if (r == start.r1 && it->col >= start.c1) continue;
                if (matches(r, *it)) { haveBest = true; bestR = r; bestC = it->col; break; }
            }
        }
        // The first walk found nothing before the start, so the first hit from the bottom lies at
        // the start or after it.
        if (!haveBest) {
            for (int r = lastRow; r >= a.r1 && !haveWrap; --r) {
                const ::sheet::Row* row = ws_->cells.row(r);
                if (!row) continue;
                for (auto it = row->cells.rbegin(); it != row->cells.rend(); ++it) {
                    if (it->col < a.c1 || it->col > a.c2) continue;
                    if (matches(r, *it)) { haveWrap = true; wrapR = r; wrapC = it->col; break; }
                }
            }
        }
    } else {
        forExisting(ws_, a, [&](int r, Cell& c) { consider(r, c); });
    }
    if (haveBest) return Range(ws_, {bestR, bestC, bestR, bestC});
    if (haveWrap) return Range(ws_, {wrapR, wrapC, wrapR, wrapC});
    return std::nullopt;
}

// Adds one outline level to whole columns, or else to the rows of the range, and stops at 7, the
// deepest level the file format stores.
void Range::Group() const {
    if (wholeColumns(a_)) {
        for (int c = a_.c1; c <= a_.c2; ++c) { ColProps& p = ws_->cols[c]; if (p.outline < 7) ++p.outline; }
        ws_->colsDirty = true;
    } else {
        for (int r = a_.r1; r <= a_.r2; ++r) { ::sheet::Row& row = ws_->cells.obtainRow(r); if (row.outline < 7) ++row.outline; }
    }
    ws_->outlineDirty = true;
    ws_->touch();
}

// Takes one level away and stops at 0. Missing rows and columns have no level, so none are created
// for it.
void Range::Ungroup() const {
    if (wholeColumns(a_)) {
        for (int c = a_.c1; c <= a_.c2; ++c) { auto it = ws_->cols.find(c); if (it != ws_->cols.end() && it->second.outline) --it->second.outline; }
        ws_->colsDirty = true;
    } else {
        for (int r = a_.r1; r <= a_.r2; ++r) if (::sheet::Row* row = ws_->cells.row(r)) if (row->outline) --row->outline;
    }
    ws_->outlineDirty = true;
    ws_->touch();
}

// ---- Font, Interior, Border ----------------------------------------------------------------

Font::Font(const Range& r) : r_(r) {}

namespace {
// Copies each look's font, lets f change the copy and registers it, so cells with different fonts
// keep everything f does not set: making a mixed range bold leaves sizes and colours as they were.
template <class F> void editFont(const Range& r, F&& f) {
    StyleTable& st = r.Parent()->styles();
    r.editXf([&](XfSpec& x) {
        FontSpec font = st.font(x.fontId);
        f(font);
        x.fontId = st.addFont(font);
    });
}
const FontSpec& fontOf(const Range& r) { return r.Parent()->styles().font(r.firstXf().fontId); }
}

QString Font::Name() const { return fontOf(r_).name; }
// The scheme ties a font to the theme's heading or body font. It is cleared so that the name set
// here is the one that counts.
void Font::setName(const QString& v) { editFont(r_, [&](FontSpec& f) { f.name = v; f.scheme.clear(); }); }
double Font::Size() const { return fontOf(r_).size; }
void Font::setSize(double v) {
    if (v < 1 || v > 409) throw SheetError(QStringLiteral("字号 %1 超出范围 1-409").arg(v));
    editFont(r_, [&](FontSpec& f) { f.size = v; });
}
bool Font::Bold() const { return fontOf(r_).bold; }
void Font::setBold(bool v) { editFont(r_, [&](FontSpec& f) { f.bold = v; }); }
bool Font::Italic() const { return fontOf(r_).italic; }
void Font::setItalic(bool v) { editFont(r_, [&](FontSpec& f) { f.italic = v; }); }
int Font::Underline() const {
    const QString& u = fontOf(r_).underline;
    if (u.isEmpty() || u == QLatin1String("none")) return xlUnderlineStyleNone;
    // Any underline other than none and double reads as single, the accounting kinds included.
    return u == QLatin1String("double") ? xlUnderlineStyleDouble : xlUnderlineStyleSingle;
}
void Font::setUnderline(int v) {
    editFont(r_, [&](FontSpec& f) {
        f.underline = v == xlUnderlineStyleSingle ? QStringLiteral("single") : v == xlUnderlineStyleDouble ? QStringLiteral("double") : QString();
    });
}
// Colours are stored as red-green-blue but exchanged in the order Visual Basic uses, with red in
// the lowest byte: pure red is 0xFF0000 inside and 0x0000FF, or 255, outside.
std::int64_t Font::Color() const { return rgbToBgr(r_.Parent()->styles().resolveRgb(fontOf(r_).color, 0x000000)); }
void Font::setColor(std::int64_t bgr) { editFont(r_, [&](FontSpec& f) { f.color = ColorSpec::rgb(bgrToRgb(bgr)); }); }
int Font::ColorIndex() const {
    const ColorSpec& c = fontOf(r_).color;
    if (c.kind == ColorSpec::None || c.kind == ColorSpec::Auto) return xlColorIndexAutomatic;
    // A theme or direct colour has no palette number, so the nearest palette entry is reported
    // instead.
    return nearestColorIndex(r_.Parent()->styles().resolveRgb(c, 0));
}
void Font::setColorIndex(int idx) {
    editFont(r_, [&](FontSpec& f) {
        // Palette numbers 1 to 56 are stored as 8 to 63, so 3 becomes 10. A number outside that
        // range sets the font back to its default colour.
        if (idx < 1 || idx > 56) { f.color = ColorSpec(); return; }
        f.color = ColorSpec(); f.color.kind = ColorSpec::Indexed; f.color.indexed = idx + 7;
    });
}

Interior::Interior(const Range& r) : r_(r) {}

namespace {
// f holds its own data: the edit may be made later, with others (LookSeries)
template <class F> void editFill(const Range& r, F f) {
    StyleTable& st = r.Parent()->styles();
    // f is copied into the edit because it may run later; only the style table, which belongs to
    // the book and not to this call, is held by reference.
    r.editXfOwned([&st, f](XfSpec& x) {
        FillSpec fill = st.fill(x.fillId);
        f(fill);
        x.fillId = st.addFill(fill);
    });
}
const FillSpec& fillOf(const Range& r) { return r.Parent()->styles().fill(r.firstXf().fillId); }
}

std::int64_t Interior::Color() const {
    const FillSpec& f = fillOf(r_);
    // A cell without a fill reports white, so a caller cannot tell it from a white fill by this
    // value alone; Pattern and ColorIndex show the difference.
    if (f.pattern == QLatin1String("none")) return 0xFFFFFF;
    return rgbToBgr(r_.Parent()->styles().resolveRgb(f.fg, 0xFFFFFF));
}
void Interior::setColor(std::int64_t bgr) {
    editFill(r_, [=](FillSpec& f) {
        // Starts from a blank fill, so an earlier pattern, theme colour or tint does not show
        // through the new colour. In a solid fill it is the foreground that is seen.
        f = FillSpec();
        f.pattern = QStringLiteral("solid");
        f.fg = ColorSpec::rgb(bgrToRgb(bgr));
        f.bg.kind = ColorSpec::Indexed; f.bg.indexed = 64;
    });
}
int Interior::ColorIndex() const {
    const FillSpec& f = fillOf(r_);
    if (f.pattern == QLatin1String("none")) return xlColorIndexNone;
    // The reverse of the + 7 in setColorIndex: stored 10 gives 3. Colours that are not from the
    // palette get the nearest entry.
    if (f.fg.kind == ColorSpec::Indexed && f.fg.indexed >= 8 && f.fg.indexed < 64) return f.fg.indexed - 7;
    return nearestColorIndex(r_.Parent()->styles().resolveRgb(f.fg, 0xFFFFFF));
}
void Interior::setColorIndex(int idx) {
    editFill(r_, [=](FillSpec& f) {
        f = FillSpec();
        if (idx < 1 || idx > 56) return;                 // none / automatic: no fill
        f.pattern = QStringLiteral("solid");
        f.fg.kind = ColorSpec::Indexed; f.fg.indexed = idx + 7;
        f.bg.kind = ColorSpec::Indexed; f.bg.indexed = 64;
    });
}
int Interior::ThemeColor() const {
    const FillSpec& f = fillOf(r_);
    return f.fg.kind == ColorSpec::Theme ? fileThemeToXlTheme(f.fg.theme) : 0;
}
void Interior::setThemeColor(int xl) {
    if (xl < 1 || xl > 12) throw SheetError(QStringLiteral("主题颜色 %1 超出范围 1-12").arg(xl));
    editFill(r_, [=](FillSpec& f) {
        // The tint is kept when one theme colour replaces another and dropped when the old colour
        // was of another kind.
        const double tint = f.fg.kind == ColorSpec::Theme ? f.fg.tint : 0;
        f.pattern = QStringLiteral("solid");
        f.fg = ColorSpec(); f.fg.kind = ColorSpec::Theme; f.fg.theme = xlThemeToFileTheme(xl); f.fg.tint = tint;
        f.bg = ColorSpec(); f.bg.kind = ColorSpec::Indexed; f.bg.indexed = 64;
    });
}
double Interior::TintAndShade() const { return fillOf(r_).fg.tint; }
void Interior::setTintAndShade(double v) {
    if (v < -1 || v > 1) throw SheetError(QStringLiteral("明暗度 %1 超出范围 -1 到 1").arg(v));
    // Without a fill there is no colour to lighten or darken, so the cell is left alone.
    editFill(r_, [=](FillSpec& f) { if (f.pattern != QLatin1String("none")) f.fg.tint = v; });
}
int Interior::Pattern() const {
    const QString& p = fillOf(r_).pattern;
    return p == QLatin1String("none") ? xlPatternNone : p == QLatin1String("solid") ? xlPatternSolid : xlPatternSolid;
}
void Interior::setPattern(int v) {
    editFill(r_, [=](FillSpec& f) {
        if (v == xlPatternNone) f = FillSpec();
        else f.pattern = QStringLiteral("solid");
    });
}

Border::Border(const Range& r, int index) : r_(r), index_(index) {
    if (index < xlDiagonalDown || index > xlInsideHorizontal)
        throw SheetError(QStringLiteral("边框序号 %1 无效（应为 5-12）").arg(index));
}

namespace {
struct StyleWeight { int style; int weight; };
// The file format knows a line by one name, so style and weight are combined: a dash of medium or
// thick weight is "mediumDashed". Dotted, double and slanted lines have one name each, and the
// weight does not matter for them.
QString borderName(int style, int weight) {
    const bool medium = weight == xlMedium, thick = weight == xlThick;
    switch (style) {
    case xlContinuous: return weight == xlHairline ? QStringLiteral("hair") : thick ? QStringLiteral("thick") : medium ? QStringLiteral("medium") : QStringLiteral("thin");
    case xlDash: return medium || thick ? QStringLiteral("mediumDashed") : QStringLiteral("dashed");
    case xlDashDot: return medium || thick ? QStringLiteral("mediumDashDot") : QStringLiteral("dashDot");
    case xlDashDotDot: return medium || thick ? QStringLiteral("mediumDashDotDot") : QStringLiteral("dashDotDot");
    case xlDot: return QStringLiteral("dotted");
    case xlDouble: return QStringLiteral("double");
    case xlSlantDashDot: return QStringLiteral("slantDashDot");
    default: return QString();
    }
}
// Splits a line name into style and weight again. The way back is not exact: a thick dash is
// stored as "mediumDashed" and reads as medium, and a double line reads as thick whatever weight
// was asked for.
StyleWeight borderParts(const QString& n) {
    // No line still reports a thin weight, and Border::setLineStyle builds on it: a style set on a
    // bare side gives a thin line.
    if (n.isEmpty() || n == QLatin1String("none")) return {xlLineStyleNone, xlThin};
    if (n == QLatin1String("hair")) return {xlContinuous, xlHairline};
    if (n == QLatin1String("thin")) return {xlContinuous, xlThin};
    if (n == QLatin1String("medium")) return {xlContinuous, xlMedium};
    if (n == QLatin1String("thick")) return {xlContinuous, xlThick};
    if (n == QLatin1String("dashed")) return {xlDash, xlThin};
    if (n == QLatin1String("mediumDashed")) return {xlDash, xlMedium};
    if (n == QLatin1String("dashDot")) return {xlDashDot, xlThin};
    if (n == QLatin1String("mediumDashDot")) return {xlDashDot, xlMedium};
    if (n == QLatin1String("dashDotDot")) return {xlDashDotDot, xlThin};
    if (n == QLatin1String("mediumDashDotDot")) return {xlDashDotDot, xlMedium};
    if (n == QLatin1String("dotted")) return {xlDot, xlThin};
    if (n == QLatin1String("double")) return {xlDouble, xlThick};
    if (n == QLatin1String("slantDashDot")) return {xlSlantDashDot, xlMedium};
    return {xlContinuous, xlThin};
}

// The border sides of each cell that an automation border index touches: f(area, side).
template <class F> void forBorderIndex(const Area& a, int index, F&& f) {
    // Translates an index into the cells concerned and the side of each. For B2:D4 the top edge is
    // the top side of B2:D2, and the inside verticals are the right sides of B2:C4. A single
    // column or row has no inside line, and f is not called.
    switch (index) {
    case xlEdgeLeft: f(Area{a.r1, a.c1, a.r2, a.c1}, kLeft); break;
    case xlEdgeRight: f(Area{a.r1, a.c2, a.r2, a.c2}, kRight); break;
    case xlEdgeTop: f(Area{a.r1, a.c1, a.r1, a.c2}, kTop); break;
    case xlEdgeBottom: f(Area{a.r2, a.c1, a.r2, a.c2}, kBottom); break;
    case xlInsideVertical: if (a.c2 > a.c1) f(Area{a.r1, a.c1, a.r2, a.c2 - 1}, kRight); break;
    case xlInsideHorizontal: if (a.r2 > a.r1) f(Area{a.r1, a.c1, a.r2 - 1, a.c2}, kBottom); break;
    case xlDiagonalDown: case xlDiagonalUp: f(a, kDiagonal); break;
    default: break;
    }
}

// Reads the side of the first cell the index touches, looking at the neighbour's matching
// side too, since a line between two cells may be stored on either.
const BorderLine& lineOf(const Range& r, int index) {
    // Static, because a reference to it is returned when the index touches nothing or there is no
    // line.
    static const BorderLine none;
    const Area& a = r.area();
    Worksheet* ws = r.Parent();
    StyleTable& st = ws->styles();
    const BorderLine* found = &none;
    forBorderIndex(a, index, [&](const Area& sub, int side) {
        const int r = sub.r1, c = sub.c1;
        // Reading through firstXf settles waiting edits for this cell; the neighbour across the
        // line is read in the same way below.
        const BorderSpec& b = st.border(Range(ws, {r, c, r, c}).firstXf().borderId);
        // Both diagonals share one stored line, and two flags say which of them are drawn. A line
        // whose flag is off for this index therefore counts as none.
        if (side == kDiagonal) {
            const bool want = index == xlDiagonalUp ? b.diagUp : b.diagDown;
            if (want) found = &b.sides[kDiagonal];
            return;
        }
        found = &b.sides[side];
        if (!found->style.isEmpty()) return;
        // the facing side of the cell across the line
        const int nr = side == kTop ? r - 1 : side == kBottom ? r + 1 : r;
        const int nc = side == kLeft ? c - 1 : side == kRight ? c + 1 : c;
        // At the edge of the sheet there is no neighbour to ask.
        if (nr < 1 || nc < 1 || nr > kMaxRows || nc > kMaxCols) return;
        const int opposite = side == kLeft ? kRight : side == kRight ? kLeft : side == kTop ? kBottom : kTop;
        const BorderLine& across = st.border(Range(ws, {nr, nc, nr, nc}).firstXf().borderId).sides[opposite];
        if (!across.style.isEmpty()) found = &across;
    });
    return *found;
}
}

int Border::LineStyle() const { return borderParts(lineOf(r_, index_).style).style; }
int Border::Weight() const { return borderParts(lineOf(r_, index_).style).weight; }
std::int64_t Border::Color() const { return rgbToBgr(r_.Parent()->styles().resolveRgb(lineOf(r_, index_).color, 0)); }

namespace {
// Whether a cell of the area shows a look that has(look): a cell of its own, else its row's,
// else its column's. Each look is asked once, and only the cells and rows there are are walked.
template <class Has> bool anyLookIn(Worksheet& ws, const Area& a, Has&& has) {
    QHash<std::uint32_t, bool> asked;
    auto test = [&](std::uint32_t s) {
        auto it = asked.constFind(s);
        if (it == asked.constEnd()) it = asked.insert(s, has(s));
        return *it;
    };
    // a cell that does not exist in a row without a format shows its column's
    std::vector<std::uint32_t> colLook;
    for (int c = a.c1; c <= a.c2; ++c) {
        const auto col = ws.cols.find(c);
        colLook.push_back(col != ws.cols.end() ? col->second.style : 0);
    }
    const std::size_t width = std::size_t(a.c2 - a.c1 + 1);
    const int last = std::min(a.r2, ws.cells.maxRow());
    // Once a column's count reaches the number of rows in the area, no cell there shows the
    // column's look and that look need not be asked.
    std::vector<long long> own(width, 0);   // by column: rows whose cell there does not show the column's look
    bool found = false;
    ws.cells.forEachRowWhile([&](int r, const ::sheet::Row& row) {
        if (r < a.r1) return true;
        if (r > last) return false;
        std::size_t n = 0;
        const Cell* c = std::lower_bound(row.cells.begin(), row.cells.end(), a.c1, [](const Cell& x, int col) { return x.col < col; });
        for (; c != row.cells.end() && c->col <= a.c2; ++c, ++n) {
            // Sets found and returns false in one step, which ends the walk over the rows.
            if (test(c->style)) return !(found = true);
            if (!row.customFormat) ++own[std::size_t(c->col - a.c1)];
        }
        if (row.customFormat) {
            // The row's look is visible only if at least one column of the area lacks a cell of
            // its own in this row.
            if (n < width && test(row.style)) return !(found = true);
            // A formatted row hides the column's look in every column. Its cells were not counted
            // in the loop above, so each row adds at most one per column.
            for (long long& k : own) ++k;
        }
        return true;
    });
    if (found) return true;
    const long long rows = a.r2 - a.r1 + 1;
    // In a ten-row area with three cells in unformatted rows and one formatted row, own is 4. Six
    // rows still show the column's look, so it is tested; rows beyond the last stored one count
    // among them.
    for (std::size_t i = 0; i < width; ++i)
        if (own[i] < rows && test(colLook[i])) return true;
    return false;
}

// The cells across an edge: their facing side must not contradict the edge's new line.
void clearFacing(Worksheet* ws, const Area& sub, int side) {
    StyleTable& st = ws->styles();
    const int opposite = side == kLeft ? kRight : side == kRight ? kLeft : side == kTop ? kBottom : side == kBottom ? kTop : -1;
    // A diagonal lies inside its cell and faces no neighbour.
    if (opposite < 0) return;
    Area nb = sub;
    if (side == kLeft) { nb.c1 = nb.c2 = sub.c1 - 1; }
    else if (side == kRight) { nb.c1 = nb.c2 = sub.c2 + 1; }
    else if (side == kTop) { nb.r1 = nb.r2 = sub.r1 - 1; }
    else { nb.r1 = nb.r2 = sub.r2 + 1; }
    if (nb.r1 < 1 || nb.c1 < 1 || nb.r2 > kMaxRows || nb.c2 > kMaxCols) return;
    settleLooks(*ws, nb);
    // The edit would create cells for the whole neighbouring strip, so it is made only if some
    // look there really has a line on the facing side.
    if (!anyLookIn(*ws, nb, [&](std::uint32_t s) { return !st.border(st.xf(s).borderId).sides[opposite].style.isEmpty(); })) return;
    Range(ws, nb).editXf([&](XfSpec& x) {
        BorderSpec b = st.border(x.borderId);
        b.sides[opposite] = BorderLine();
        x.borderId = st.addBorder(b);
    });
}

// f holds its own data: the edit may be made later, with others (LookSeries)
void editBorder(const Range& r, int index, const std::function<void(BorderLine&)>& f) {
    Worksheet* ws = r.Parent();
    StyleTable& st = ws->styles();
    forBorderIndex(r.area(), index, [&](const Area& sub, int side) {
        Range(ws, sub).editXfOwned([&st, f, side, index](XfSpec& x) {
            BorderSpec b = st.border(x.borderId);
            f(b.sides[side]);
            if (side == kDiagonal) {
                // The flag follows the line after f has run: a side left without a style switches
                // its diagonal off, any other switches it on.
                const bool on = !b.sides[kDiagonal].style.isEmpty();
                if (index == xlDiagonalUp) b.diagUp = on; else b.diagDown = on;
            }
            x.borderId = st.addBorder(b);
        });
        if (index == xlInsideVertical || index == xlInsideHorizontal) return;
        clearFacing(ws, sub, side);
    });
}
}

// Every edge and inside line of the range at once: each cell's four sides in one pass, then
// the facing sides of the cells around it, as each edge alone does. Whole columns stay a
// change of column formats.
void BorderSet::setLines(int lineStyle, int weight, std::int64_t bgr) {
    Worksheet* ws = r_.Parent();
    StyleTable& st = ws->styles();
    BorderLine line;
    // For no line, the blank BorderLine is used as it is, so the one edit below serves both for
    // drawing and for removing.
    if (lineStyle != xlLineStyleNone) {
        line.style = borderName(lineStyle, weight);
        line.color = ColorSpec::rgb(bgrToRgb(bgr));
    }
    r_.editXfOwned([&st, line](XfSpec& x) {
        BorderSpec b = st.border(x.borderId);
        for (int side : {kLeft, kRight, kTop, kBottom}) b.sides[std::size_t(side)] = line;
        x.borderId = st.addBorder(b);
    });
    const Area& a = r_.area();
    // Only the four outer edges have neighbours outside the range; the sides between its own cells
    // were all set alike above.
    for (int index : {xlEdgeLeft, xlEdgeRight, xlEdgeTop, xlEdgeBottom})
        forBorderIndex(a, index, [&](const Area& sub, int side) { clearFacing(ws, sub, side); });
}
void BorderSet::setLineStyle(int v) {
    if (v == xlLineStyleNone) {
        setLines(xlLineStyleNone, xlThin, 0);
        return;
    }
    // Unlike setLines, this goes line by line, so each line keeps its own weight and colour when
    // only the style changes.
    for (int i : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal}) r_.Borders(i).setLineStyle(v);
}

void Border::setLineStyle(int v) {
    editBorder(r_, index_, [=](BorderLine& l) {
        // The present weight is carried over: a "medium" line changed to a dash becomes
        // "mediumDashed". Removing the line also resets its colour.
        const int weight = borderParts(l.style).weight;
        l.style = v == xlLineStyleNone ? QString() : borderName(v, weight);
        if (l.style.isEmpty()) l.color = ColorSpec();
    });
}
void Border::setWeight(int w) {
    editBorder(r_, index_, [=](BorderLine& l) {
        // A weight set where no line exists draws a continuous one.
        const int style = l.style.isEmpty() ? int(xlContinuous) : borderParts(l.style).style;
        l.style = borderName(style, w);
    });
}
void Border::setColor(std::int64_t bgr) {
    editBorder(r_, index_, [=](BorderLine& l) {
        // A colour needs a line to show on, so a bare side gets a thin one first.
        if (l.style.isEmpty()) l.style = QStringLiteral("thin");
        l.color = ColorSpec::rgb(bgrToRgb(bgr));
    });
}
int Border::ColorIndex() const { return lineOf(r_, index_).color.colorIndex(); }
void Border::setColorIndex(int idx) {
    ColorSpec::ofIndex(idx, 0);   // refuses a bad index before anything changes
    editBorder(r_, index_, [=](BorderLine& l) {
        if (l.style.isEmpty()) l.style = QStringLiteral("thin");
        // Changes the colour but keeps the line's tint.
        l.color = ColorSpec::ofIndex(idx, l.color.tint);
    });
}
double Border::TintAndShade() const { return lineOf(r_, index_).color.tint; }
void Border::setTintAndShade(double v) {
    if (v < -1 || v > 1) throw SheetError(QStringLiteral("明暗度 %1 超出范围 -1 到 1").arg(v));
    editBorder(r_, index_, [=](BorderLine& l) {
        // Unlike a colour, a tint does not draw a line where there is none.
        if (!l.style.isEmpty()) l.color.tint = v;
    });
}

} // namespace sheet
