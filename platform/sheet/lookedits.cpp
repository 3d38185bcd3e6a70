#include "platform/sheet/lookedits.h"

#include "platform/sheet/calc.h"
#include "platform/sheet/filestate.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"

#include <unordered_map>

namespace sheet {

namespace {

// The LookEdits open on each sheet; a sheet's edits and its scopes run on one thread.
thread_local std::unordered_map<const Worksheet*, int> openLookEdits;

// Every look the sheet's columns, rows and cells show, as two independent 64-bit sums: the
// columns a save writes, the rows it writes with their format, and each cell's column and
// style. A cell added with the look it showed already counts as a change (the save would
// write it).
std::array<std::uint64_t, 2> looksOf(const Worksheet& ws) {
    std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
    auto mix = [&](std::uint64_t x) {
        a = (a ^ x) * 0xFF51AFD7ED558CCDull;
        a ^= a >> 32;
        b = (b + x) * 0xC4CEB9FE1A85EC53ull;
        b ^= b >> 29;
    };
    for (const auto& [c, p] : ws.cols)
        if (!(p == ColProps())) mix((std::uint64_t(c) << 32) | p.style);
    mix(~0ull);
    ws.cells.forEachRow([&](int r, const Row& row) {
        if (row.cells.empty() && !row.customFormat) return;
        mix((std::uint64_t(r) << 33) | (std::uint64_t(row.customFormat) << 32) | (row.customFormat ? row.style : 0));
        for (const Cell& cell : row.cells) mix((std::uint64_t(cell.col) << 32) | cell.style);
    });
    return {a, b};
}

} // namespace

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
