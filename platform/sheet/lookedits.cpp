#include "platform/sheet/lookedits.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/filestate.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace sheet {

namespace {

// The LookEdits open on each sheet; a sheet's edits and its scopes run on one thread.
thread_local std::unordered_map<const Worksheet*, int> openLookEdits;

// Every look the sheet's columns, rows and cells show, as two independent 64-bit sums: the
// columns a save writes, the rows it writes with their format, and each cell's column and
// style. A cell added with the look it showed already counts as a change (the save would
// write it). The rows are summed in slices of a fixed size side by side, and the slices' sums
// in turn, so the sums do not depend on the number of threads.
std::array<std::uint64_t, 2> looksOf(const Worksheet& ws) {
    struct Sum {
        std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
        void mix(std::uint64_t x) {
            a = (a ^ x) * 0xFF51AFD7ED558CCDull;
            a ^= a >> 32;
            b = (b + x) * 0xC4CEB9FE1A85EC53ull;
            b ^= b >> 29;
        }
    };
    Sum all;
    for (const auto& [c, p] : ws.cols)
        if (!(p == ColProps())) all.mix((std::uint64_t(c) << 32) | p.style);
    all.mix(~0ull);
    constexpr int kSlice = 1 << 16;
    const int last = ws.cells.maxRow();
    std::vector<Sum> slices(std::size_t(last / kSlice + 1));
    runParallel(int(slices.size()), [&](int i) {
        Sum& sum = slices[std::size_t(i)];
        const int to = std::min(last, (i + 1) * kSlice);
        for (int r = std::max(1, i * kSlice + 1); r <= to; ++r) {
            const Row* row = ws.cells.row(r);
            if (!row || (row->cells.empty() && !row->customFormat)) continue;
            sum.mix((std::uint64_t(r) << 33) | (std::uint64_t(row->customFormat) << 32) | (row->customFormat ? row->style : 0));
            for (const Cell& cell : row->cells) sum.mix((std::uint64_t(cell.col) << 32) | cell.style);
        }
    });
    for (const Sum& s : slices) {
        all.mix(s.a);
        all.mix(s.b);
    }
    return {all.a, all.b};
}

// ---- look edits in one pass ------------------------------------------------------------------

struct PendingLook {
    Area area;
    std::function<void(XfSpec&)> f;
};

struct OpenSeries {
    int depth = 0;
    std::vector<PendingLook> steps;
};

// The series open on each sheet; a count in front, so that a sheet without one pays nothing.
thread_local std::unordered_map<const Worksheet*, OpenSeries> openSeries;
thread_local int openSeriesCount = 0;

// Below this many rows an edit alone is made as it always was.
constexpr int kPassRows = 4096;
// Below this many rows a pass runs on the calling thread.
constexpr int kAloneRows = 16384;

bool overlaps(const Area& a, const Area& b) { return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2; }

// The edits `steps`, each of one area that is whole columns or a block (never whole rows), made
// as applyXfEdit makes them one after the other. The sheet is cut into bands of rows and of
// columns at the edges of the areas, so that within one band of each every cell meets the same
// edits; a cell's look then follows from its look before them and its band alone. Each edit
// reads the looks in the order it would have met them (column formats first when it takes whole
// columns, then row by row), so a first pass gathers, for every band, the looks in the order of
// their first cell; the edits are then played over those looks alone, each calling its function
// once per look in that order, exactly as its own pass would; and a last pass gives every cell
// its final look, making the cells the blocks lacked. False when the sheet holds what this does
// not model (a row with a format of its own): nothing has changed then.
bool playLooks(Worksheet& ws, const std::vector<PendingLook>& steps) {
    StyleTable& st = ws.styles();
    const std::size_t K = steps.size();
    std::vector<int> rcuts{1, kMaxRows + 1}, ccuts{1, kMaxCols + 1};
    int lastRow = ws.cells.maxRow();
    for (const PendingLook& s : steps) {
        const Area& a = s.area;
        if (a.r1 < 1 || a.c1 < 1 || a.r2 > kMaxRows || a.c2 > kMaxCols || a.r1 > a.r2 || a.c1 > a.c2 || wholeRows(a)) return false;
        if (!wholeColumns(a)) {
            rcuts.push_back(a.r1);
            rcuts.push_back(a.r2 + 1);
            lastRow = std::max(lastRow, a.r2);
        }
        ccuts.push_back(a.c1);
        ccuts.push_back(a.c2 + 1);
    }
    for (auto* cuts : {&rcuts, &ccuts}) {
        std::sort(cuts->begin(), cuts->end());
        cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
    }
    const int RB = int(rcuts.size()) - 1, CB = int(ccuts.size()) - 1;
    const auto bandOf = [](const std::vector<int>& cuts, int x) { return int(std::upper_bound(cuts.begin(), cuts.end(), x) - cuts.begin()) - 1; };
    const int regions = RB * CB;
    // which edits reach each band of rows and columns, and the first block that makes its cells
    std::vector<std::vector<char>> covers(K, std::vector<char>(std::size_t(regions), 0));
    std::vector<int> creator(std::size_t(regions), -1);
    std::vector<char> touched(std::size_t(regions), 0);
    std::vector<std::vector<char>> colCovers(K, std::vector<char>(std::size_t(CB), 0));
    int lastCol = 0;   // the last column any column format or made cell is read from
    for (std::size_t k = 0; k < K; ++k) {
        const Area& a = steps[k].area;
        const bool cols = wholeColumns(a);
        for (int rb = 0; rb < RB; ++rb) {
            if (!cols && (rcuts[std::size_t(rb)] < a.r1 || rcuts[std::size_t(rb)] > a.r2)) continue;
            for (int cb = 0; cb < CB; ++cb) {
                if (ccuts[std::size_t(cb)] < a.c1 || ccuts[std::size_t(cb)] > a.c2) continue;
                const std::size_t g = std::size_t(rb * CB + cb);
                covers[k][g] = 1;
                touched[g] = 1;
                if (!cols && creator[g] < 0) creator[g] = int(k);
            }
        }
        for (int cb = 0; cb < CB; ++cb)
            if (ccuts[std::size_t(cb)] >= a.c1 && ccuts[std::size_t(cb)] <= a.c2) colCovers[k][std::size_t(cb)] = cols;
        lastCol = std::max(lastCol, a.c2);
    }
    const std::uint32_t X = std::uint32_t(st.xfCount());
    // the column formats before the edits, and each column's band
    std::vector<std::uint32_t> colStyle(std::size_t(lastCol) + 1, 0);
    for (auto it = ws.cols.begin(); it != ws.cols.end() && it->first <= lastCol; ++it)
        if (it->first >= 1) colStyle[std::size_t(it->first)] = it->second.style;
    std::vector<int> colBand(std::size_t(lastCol) + 1, 0);
    for (int c = 1; c <= lastCol; ++c) {
        colBand[std::size_t(c)] = bandOf(ccuts, c);
        if (colStyle[std::size_t(c)] >= X) return false;
    }
    // A look met by an edit: a cell's (kind 0) or a cell yet to be made (kind 1, by its
    // column's format before the edits), in a band; numbered densely.
    const std::size_t keyCount = std::size_t(regions) * 2 * X;
    const auto keyOf = [&](int region, int kind, std::uint32_t style) { return (std::size_t(region) * 2 + std::size_t(kind)) * X + style; };

    // first pass: each band's looks in the order of their first cell, over slices of rows
    struct Slice { int r1, r2; std::vector<std::uint32_t> keys; bool formatted = false, foreign = false; };
    // a short sheet in one slice, on this thread
    const int threads = lastRow < kAloneRows ? 1 : std::max(1, usableProcessors());
    const int rowsEach = threads == 1 ? std::max(1, lastRow)
                                      : std::max(CellStore::kChunk, ((lastRow / (threads * 4)) / CellStore::kChunk + 1) * CellStore::kChunk);
    std::vector<Slice> slices;
    for (int r = 1; r <= lastRow; r += rowsEach) slices.push_back({r, std::min(lastRow, r + rowsEach - 1), {}});
    // Walks the looks of row r in column order: cell(i, key) for a cell there, missing(c, key)
    // for a cell a block makes.
    const auto walkRow = [&](int r, const Row* row, auto&& cell, auto&& missing) {
        const int rb = bandOf(rcuts, r);
        const Cell* it = row ? row->cells.begin() : nullptr;
        const Cell* end = row ? row->cells.end() : nullptr;
        for (int cb = 0; cb < CB; ++cb) {
            const int g = rb * CB + cb;
            if (!touched[std::size_t(g)]) continue;
            const int lo = ccuts[std::size_t(cb)], hi = ccuts[std::size_t(cb) + 1] - 1;
            while (it != end && it->col < lo) ++it;
            if (creator[std::size_t(g)] >= 0) {
                for (int c = lo; c <= hi; ++c) {
                    if (it != end && it->col == c) cell(it++, g);
                    else missing(c, g);
                }
            } else {
                for (; it != end && it->col <= hi; ++it) cell(it, g);
            }
        }
    };
    runParallel(int(slices.size()), [&](int i) {
        Slice& sl = slices[std::size_t(i)];
        std::vector<std::uint64_t> seen((keyCount + 63) / 64, 0);
        const auto note = [&](std::size_t key) {
            std::uint64_t& w = seen[key / 64];
            const std::uint64_t bit = std::uint64_t(1) << (key % 64);
            if (!(w & bit)) {
                w |= bit;
                sl.keys.push_back(std::uint32_t(key));
            }
        };
        for (int r = sl.r1; r <= sl.r2; ++r) {
            const Row* row = ws.cells.row(r);
            if (row && row->customFormat) { sl.formatted = true; return; }
            walkRow(r, row,
                    [&](const Cell* c, int g) {
                        if (c->style >= X) sl.foreign = true;
                        else note(keyOf(g, 0, c->style));
                    },
                    [&](int c, int g) { note(keyOf(g, 1, colStyle[std::size_t(c)])); });
        }
    });
    std::vector<std::uint32_t> keys;   // every band's looks, in the order of their first cell
    {
        std::vector<std::uint64_t> seen((keyCount + 63) / 64, 0);
        for (const Slice& sl : slices) {
            if (sl.formatted || sl.foreign) return false;
            for (const std::uint32_t key : sl.keys) {
                std::uint64_t& w = seen[key / 64];
                const std::uint64_t bit = std::uint64_t(1) << (key % 64);
                if (!(w & bit)) {
                    w |= bit;
                    keys.push_back(key);
                }
            }
        }
    }
    // the column formats the edits of whole columns meet, column by column: by band and look
    struct ColKey { int cb; std::uint32_t style, now; };
    std::vector<ColKey> colKeys;
    std::vector<int> colKeyOf(std::size_t(CB) * X, -1);
    for (int c = 1; c <= lastCol; ++c) {
        const std::size_t i = std::size_t(colBand[std::size_t(c)]) * X + colStyle[std::size_t(c)];
        if (colKeyOf[i] < 0) {
            colKeyOf[i] = int(colKeys.size());
            colKeys.push_back({colBand[std::size_t(c)], colStyle[std::size_t(c)], colStyle[std::size_t(c)]});
        }
    }

    // the edits in turn over the looks alone
    std::vector<std::uint32_t> now(keys.size());
    for (std::size_t j = 0; j < keys.size(); ++j) now[j] = std::uint32_t(keys[j] % X);
    constexpr std::uint32_t kNone = UINT32_MAX;
    for (std::size_t k = 0; k < K; ++k) {
        std::vector<std::uint32_t> memo(st.xfCount(), kNone);
        const auto mapped = [&](std::uint32_t old) {
            if (old >= memo.size()) memo.resize(std::size_t(old) + 1, kNone);
            if (memo[old] == kNone) {
                XfSpec x = st.xf(old);
                steps[k].f(x);
                const std::uint32_t n = st.addXf(x);
                if (old >= memo.size()) memo.resize(std::size_t(old) + 1, kNone);
                memo[old] = n;
            }
            return memo[old];
        };
        if (wholeColumns(steps[k].area)) {
            // column by column as the edit goes; columns of one band and look share their look
            for (int c = steps[k].area.c1; c <= steps[k].area.c2; ++c)
                mapped(colKeys[std::size_t(colKeyOf[std::size_t(colBand[std::size_t(c)]) * X + colStyle[std::size_t(c)]])].now);
            for (ColKey& ck : colKeys)
                if (colCovers[k][std::size_t(ck.cb)]) ck.now = memo[ck.now];
        }
        for (std::size_t j = 0; j < keys.size(); ++j) {
            const std::size_t key = keys[j];
            const int g = int(key / X / 2), kind = int(key / X % 2);
            if (!covers[k][std::size_t(g)]) continue;
            if (kind == 1) {
                if (creator[std::size_t(g)] > int(k)) continue;
                if (creator[std::size_t(g)] == int(k)) now[j] = colKeys[std::size_t(colKeyOf[std::size_t(g % CB) * X + now[j]])].now;
            }
            now[j] = mapped(now[j]);
        }
    }

    // last pass: the columns, then every cell its final look and the blocks their cells
    std::vector<std::uint32_t> finalOf(keyCount, kNone);
    bool changes = false, makes = false;
    for (std::size_t j = 0; j < keys.size(); ++j) {
        finalOf[keys[j]] = now[j];
        if (keys[j] / X % 2) makes = true;
        else if (now[j] != keys[j] % X) changes = true;
    }
    bool cols = false;
    for (const PendingLook& step : steps) {
        if (!wholeColumns(step.area)) {
            ws.maxCol = std::max(ws.maxCol, step.area.c2);
            continue;
        }
        cols = true;
        for (int c = step.area.c1; c <= step.area.c2; ++c)
            ws.cols[c].style = colKeys[std::size_t(colKeyOf[std::size_t(colBand[std::size_t(c)]) * X + colStyle[std::size_t(c)]])].now;
    }
    if (cols) xlsx::fileOf(ws).colsDirty = true;
    if (changes || makes) {
        // rows that get cells exist before the rows are shared out
        std::vector<char> makesIn(std::size_t(RB), 0);
        std::size_t madeWidth = 0;
        for (int g = 0; g < regions; ++g)
            if (creator[std::size_t(g)] >= 0) {
                makesIn[std::size_t(g / CB)] = 1;
                madeWidth = std::max<std::size_t>(madeWidth, std::size_t(ccuts[std::size_t(g % CB) + 1] - ccuts[std::size_t(g % CB)]));
            }
        for (int rb = 0; rb < RB; ++rb) {
            if (!makesIn[std::size_t(rb)]) continue;
            const int to = std::min(lastRow, rcuts[std::size_t(rb) + 1] - 1);
            for (int r = rcuts[std::size_t(rb)]; r <= to; r = (r / CellStore::kChunk + 1) * CellStore::kChunk + 1) ws.cells.obtainRow(r);
            if (rcuts[std::size_t(rb)] <= to) ws.cells.obtainRow(to);
        }
        runParallel(int(slices.size()), [&](int i) {
            const Slice& sl = slices[std::size_t(i)];
            // many rows growing at once take their blocks from shared pages
            std::optional<CellSlabs> slabs;
            std::vector<Cell> merged;
            for (int r = sl.r1; r <= sl.r2; ++r) {
                Row* row = ws.cells.row(r);
                const int rb = bandOf(rcuts, r);
                std::size_t have = 0, want = 0;
                if (row)
                    for (Cell& c : row->cells) {
                        if (c.col > lastCol) break;
                        const int g = rb * CB + colBand[c.col];
                        if (!touched[std::size_t(g)]) continue;
                        c.style = finalOf[keyOf(g, 0, c.style)];
                        have += creator[std::size_t(g)] >= 0;
                    }
                if (!makesIn[std::size_t(rb)]) continue;
                for (int cb = 0; cb < CB; ++cb)
                    if (creator[std::size_t(rb * CB + cb)] >= 0) want += std::size_t(ccuts[std::size_t(cb) + 1] - ccuts[std::size_t(cb)]);
                if (have == want) continue;
                // the row with its missing cells, in one pass and one allocation
                merged.clear();
                merged.reserve(std::size_t(row->cells.size()) + want - have);
                const Cell* it = row->cells.begin();
                const Cell* end = row->cells.end();
                for (int cb = 0; cb < CB; ++cb) {
                    const int g = rb * CB + cb;
                    const int lo = ccuts[std::size_t(cb)], hi = ccuts[std::size_t(cb) + 1] - 1;
                    if (creator[std::size_t(g)] < 0) {
                        for (; it != end && it->col <= hi; ++it) merged.push_back(*it);
                        continue;
                    }
                    for (int c = lo; c <= hi; ++c) {
                        if (it != end && it->col == c) {
                            merged.push_back(*it++);
                            continue;
                        }
                        Cell cell;
                        cell.col = static_cast<std::uint16_t>(c);
                        cell.style = finalOf[keyOf(g, 1, colStyle[std::size_t(c)])];
                        merged.push_back(cell);
                    }
                }
                if (!slabs) slabs.emplace(std::size_t(sl.r2 - r + 1) * CellSlabs::bytesFor(merged.size()));
                slabs->assign(row->cells, merged.data(), merged.size());
            }
        });
    }
    touchLooks(ws);
    return true;
}

// Makes the gathered edits of the sheet's series, in one pass when they allow it.
void flushSeries(Worksheet& ws, OpenSeries& series) {
    if (series.steps.empty()) return;
    std::vector<PendingLook> steps;
    steps.swap(series.steps);
    if (playLooks(ws, steps)) return;
    for (const PendingLook& s : steps) applyXfEdit(ws, {s.area}, s.f);
}

OpenSeries* seriesOf(const Worksheet& ws) {
    if (!openSeriesCount) return nullptr;
    const auto it = openSeries.find(&ws);
    return it == openSeries.end() ? nullptr : &it->second;
}

} // namespace

LookSeries::LookSeries(Worksheet& ws) : ws_(ws) {
    OpenSeries& s = openSeries[&ws];
    outermost_ = s.depth++ == 0;
    if (outermost_) ++openSeriesCount;
}

void LookSeries::finish() {
    if (OpenSeries* s = seriesOf(ws_)) flushSeries(ws_, *s);
}

LookSeries::~LookSeries() {
    OpenSeries* s = seriesOf(ws_);
    if (!s) return;
    if (outermost_) {
        // what an exception left gathered is made as the edits before it were
        try {
            flushSeries(ws_, *s);
        } catch (...) {
        }
    }
    if (--s->depth == 0) {
        openSeries.erase(&ws_);
        --openSeriesCount;
    }
}

bool editLooks(Worksheet& ws, const Area& a, const std::function<void(XfSpec&)>& f, bool deferrable) {
    if (OpenSeries* s = seriesOf(ws)) {
        if (deferrable && !wholeRows(a)) {
            s->steps.push_back({a, f});
            return true;
        }
        flushSeries(ws, *s);
    }
    if (wholeRows(a) || (!wholeColumns(a) && a.r2 - a.r1 + 1 < kPassRows)) return false;
    return playLooks(ws, {PendingLook{a, f}});
}

void settleLooks(Worksheet& ws, const Area& a) {
    OpenSeries* s = seriesOf(ws);
    if (!s) return;
    for (const PendingLook& p : s->steps)
        if (overlaps(p.area, a)) return flushSeries(ws, *s);
}

LookEdits::LookEdits(Worksheet& ws) : ws_(ws), outermost_(openLookEdits[&ws]++ == 0) {
    if (!outermost_) return;
    const WorksheetFileState& f = xlsx::fileOf(ws);
    dirty_ = f.dirty;
    colsDirty_ = f.colsDirty;
    looks_ = looksOf(ws);
}

LookEdits::~LookEdits() {
    if (--openLookEdits[&ws_] == 0) openLookEdits.erase(&ws_);
    if (!outermost_) return;
    if (looksOf(ws_) != looks_) {
        ws_.touch();
        return;
    }
    // nothing else changed the sheet either: its columns as read stand
    WorksheetFileState& f = xlsx::fileOf(ws_);
    if (!dirty_ && !f.dirty) f.colsDirty = colsDirty_;
}

void touchLooks(Worksheet& ws) {
    if (!openLookEdits.count(&ws)) return ws.touch();
    ws.changeCount = nextChangeStamp();
    ws.Parent()->touch();
}

bool rowsHoldOnlyLooks(Worksheet& ws, int first, int last, int keptTable) {
    if (first < 1 || last < first || ws.cells.maxRow() > last) return false;
    // the rows: empty cells with a look at most
    for (int r = first; r <= last; ++r) {
        const Row* row = ws.cells.row(r);
        if (!row) continue;
        if (!row->formulas.empty() || row->height != 0 || row->hidden || row->customHeight || row->outline || row->collapsed || row->extra)
            return false;
        for (const Cell& c : row->cells)
            if (c.type != CellType::Empty || c.flags) return false;
    }
    auto reaches = [&](const Area& a) { return a.r2 >= first; };
    for (const Area& m : ws.merges) if (reaches(m)) return false;
    for (const Hyperlink& h : ws.hyperlinks_) if (reaches(h.ref)) return false;
    for (const Comment& c : ws.comments_) if (c.row >= first) return false;
    for (const int b : ws.page_.rowBreaks) if (b >= first - 1) return false;
    if (!ws.shapes_.isEmpty() || ws.AutoFilterMode() || (ws.panes_.on() && ws.panes_.topLeft.row >= first)) return false;
    for (std::size_t i = 0; i < ws.tables_.size(); ++i)
        if (int(i) != keptTable && reaches(ws.tables_[i].ref)) return false;
    // the selection: above the rows, or one cell among them that the delete leaves in place
    const bool selectionAbove = ws.selection_.r2 < first && ws.activeCell_.row < first;
    const bool cellAmong = ws.selection_.r1 == ws.selection_.r2 && ws.selection_.c1 == ws.selection_.c2 && ws.selection_.r1 == ws.activeCell_.row &&
                           ws.selection_.c1 == ws.activeCell_.col && ws.activeCell_.row <= last;
    if (!selectionAbove && !cellAmong) return false;

    // every reference the delete would move or cut stays as it is
    formula::StructuralEdit fe;
    fe.sheet = ws.Name();
    fe.axis = formula::StructuralEdit::Axis::Rows;
    fe.at = first;
    fe.count = last - first + 1;
    fe.insert = false;
    const auto stays = [&](const QString& text, const QString& sheet, int r, int c) {
        return formula::adjustFormulaForEdit(text, formula::Notation::A1, sheet, r, c, fe) == text;
    };
    for (const CondFormat& cf : ws.condFormats_) {
        Area a;
        for (const QString& part : cf.sqref.split(' ', Qt::SkipEmptyParts))
            if (!parseArea(part, &a) || reaches(a)) return false;
        Area at;
        if (!cf.formula.isEmpty() && (!parseArea(cf.sqref.section(' ', 0, 0), &at) || !stays(cf.formula, ws.Name(), at.r1, at.c1))) return false;
    }
    for (const DefinedName& n : ws.Parent()->Names())
        if (!stays(n.refersTo, n.scope ? n.scope->Name() : QString(), 1, 1)) return false;
    // the sheet's formulas, a shared group's at both ends of its area (its children read
    // further down than its master)
    bool moved = false;
    ws.cells.forEachRowWhile([&](int r, const Row& row) {
        for (const RowFormulas::Entry& e : row.formulas) {
            if (!e.slot || e.slot > ws.formulas.size()) continue;
            const FormulaRec& f = ws.formulas[e.slot - 1];
            if (f.text.isEmpty()) continue;
            Area g;
            if (!f.ref.isEmpty() && (!parseArea(f.ref, &g) || reaches(g))) moved = true;
            else if (!stays(f.text, ws.Name(), r, e.col)) moved = true;
            else if (f.kind == FormulaRec::Shared && g.r2 > r &&
                     !stays(formula::translateFormula(f.text, formula::Notation::A1, r, e.col, g.r2 - r, 0), ws.Name(), g.r2, e.col))
                moved = true;
            if (moved) return false;
        }
        return true;
    });
    if (moved) return false;
    // formulas elsewhere that name the sheet
    CalcEngine& calc = ws.Parent()->calc();
    for (const auto& sp : ws.Parent()->sheets_) {
        Worksheet& s = *sp;
        if (&s == &ws || s.formulas.empty()) continue;
        for (const CellRef p : calc.formulasNaming(&s, ws.Name())) {
            const std::uint32_t slot = s.cells.formulaOf(p.row, p.col);
            if (!slot || slot > s.formulas.size()) continue;
            const FormulaRec& f = s.formulas[slot - 1];
            if (f.text.isEmpty() || f.kind == FormulaRec::Shared || !stays(f.text, s.Name(), p.row, p.col)) return false;
        }
    }
    return true;
}

} // namespace sheet
