// Structural edits (rows and columns inserted, deleted, moved), copy and paste, fills.

#include "platform/sheet/calc.h"
#include "platform/sheet/cellstore_edit.h"
#include "platform/sheet/dates.h"
#include "platform/sheet/filledcolumn.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"
#include "platform/sheet/filestate.h"
#include "platform/sheet/typedinput.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace sheet {

using formula::Notation;

namespace {

// One coordinate span under an insertion or deletion; false when all of it is deleted.
bool shiftSpan(int* lo, int* hi, int at, int n, bool insert, int max) {
    // Inserting at or before the start moves the whole span, inserting inside it makes it longer,
    // and inserting after its end leaves it alone. With 2 inserted at 4, 3..5 becomes 3..7 and
    // 4..5 becomes 6..7. Both ends are held at max, so a span pushed against the edge loses length
    // instead of running past the sheet.
    if (insert) {
        if (*lo >= at) *lo = std::min(*lo + n, max);
        if (*hi >= at) *hi = std::min(*hi + n, max);
        return true;
    }
    // The last deleted place. A span wholly before the cut stays and one wholly after it moves
    // back by n. What is left overlaps the cut and is trimmed below.
    const int end = at + n - 1;
    if (*hi < at) return true;
    if (*lo > end) { *lo -= n; *hi -= n; return true; }
    // A start inside the cut lands on at, where the first surviving place after the cut ends up.
    // An end inside the cut falls back to at - 1. Deleting 4..5 turns 3..8 into 3..6.
    const int nlo = *lo < at ? *lo : at;
    const int nhi = *hi > end ? *hi - n : at - 1;
    // Both ends were inside the cut: deleting 3..6 gives 4..5 the bounds 3 and 2. The caller's
    // values are left as they were, so it can still read the old span after a false result.
    if (nhi < nlo) return false;
    *lo = nlo;
    *hi = nhi;
    return true;
}

// One edit, shared by all the helpers here: which axis, the first place affected (1-based), how
// many places, and whether they are added or removed. The public methods fill it by position, so
// the order of the fields matters.
struct EditSpec {
    bool rows;
    int at, n;
    bool insert;
};

// Only the coordinates along the edit's axis change. The area is untouched when the result is
// false.
bool shiftArea(Area& a, const EditSpec& e) {
    return e.rows ? shiftSpan(&a.r1, &a.r2, e.at, e.n, e.insert, kMaxRows)
                  : shiftSpan(&a.c1, &a.c2, e.at, e.n, e.insert, kMaxCols);
}

// A point is treated as a span of length one: it is lost when its place is deleted. On insertion
// it is held at the sheet's last row or column, so a point already there does not move.
bool shiftPoint(int* r, int* c, const EditSpec& e) {
    int* v = e.rows ? r : c;
    // A throwaway end for the span; it moves exactly as the point does, and only the point is
    // handed back.
    int hi = *v;
    if (!shiftSpan(v, &hi, e.at, e.n, e.insert, e.rows ? kMaxRows : kMaxCols)) return false;
    return true;
}

// "A1:B2 D4" shifted; empty when everything is gone.
QString shiftSqref(const QString& sqref, const EditSpec& e) {
    QStringList out;
    for (const QString& part : sqref.split(' ', Qt::SkipEmptyParts)) {
        Area a;
        // A part that does not parse as an area is passed through unchanged, so its text is not
        // lost.
        if (!parseArea(part, &a)) { out << part; continue; }
        if (shiftArea(a, e)) out << formatArea(a, false, false);
    }
    return out.join(' ');
}

void checkStructure(const Worksheet* ws, bool rows, bool insert) {
    const Protection& p = ws->protection();
    if (!p.on) return;
    const QString key = QString::fromLatin1(insert ? (rows ? "insertRows" : "insertColumns") : (rows ? "deleteRows" : "deleteColumns"));
    // The stored option is a lock: the edit passes only when the key is present and false. A
    // missing key counts as locked.
    auto it = p.options.find(key);
    if (it != p.options.end() && !it->second) return;
    throw SheetError(QStringLiteral("工作表“%1”受保护，不能%2%3").arg(ws->Name(), insert ? QStringLiteral("插入") : QStringLiteral("删除"),
                                                                    rows ? QStringLiteral("行") : QStringLiteral("列")));
}

// Shared groups under a row or column edit. How an edit changes a cell's formula depends only on
// the cell's place along the edit's axis: the cells of a group before the edit point all move
// alike, and so do those after it and what they read, so each side stays one shared formula.
// Only the rows (columns) whose references reach across the edit point, no farther from it than
// the formula's longest relative reach, are groups of their own (a single cell gets its own
// text). The part holding the group's first cell keeps its record. Works at the positions
// before the edit: the masters' texts and refs are then adjusted like any formula's. A group
// this cannot place (a member outside its ref, a text that does not parse, a part whose first
// cell is not in the group, one pushed against the sheet's edge) gives each cell its text first.
void splitSharedForEdit(Worksheet* ws, const EditSpec& e) {
    // A run of places that can share one formula after the edit. master and child are 1-based
    // slots of the run's new records; they stay 0 for the run that keeps the group's old record
    // and for a run of a single cell.
    struct Piece {
        int a, b;                       // along the edit's axis, before the edit
        std::uint32_t master = 0, child = 0;
    };
    // What is known about one shared group, keyed by its si. Slots are 1-based as in the cells, so
    // master 0 means that no record with a text was accepted yet.
    struct Group {
        std::uint32_t master = 0;       // slot of the record with the text
        Area ref;
        bool ok = true;
        std::vector<Piece> pieces;      // in order; none holds a deleted place
    };
    std::unordered_map<int, Group> groups;
    QSet<int> fallback;
    int nextSi = 0;
    for (std::size_t i = 0; i < ws->formulas.size(); ++i) {
        const FormulaRec& f = ws->formulas[i];
        if (f.kind != FormulaRec::Shared) continue;
        // Counted over every shared record, including those without a text, so the ids given to
        // new groups cannot collide with one already on the sheet.
        nextSi = std::max(nextSi, f.si + 1);
        if (f.text.isEmpty()) continue;
        Group& g = groups[f.si];
        Area a;
        // A second record with a text under the same si, or a ref that does not parse, makes it
        // unclear which cells belong to which text. The group then goes to the fallback.
        if (g.master || !parseArea(f.ref, &a)) { g.ok = false; continue; }
        g.master = std::uint32_t(i + 1);
        g.ref = a;
    }
    bool anyShared = !groups.empty();
    ws->cells.forEachRow([&](int r, const Row& row) {
        for (const RowFormulas::Entry& en : row.formulas) {
            const FormulaRec& f = ws->formulas[en.slot - 1];
            if (f.kind != FormulaRec::Shared) continue;
            anyShared = true;
            auto it = groups.find(f.si);
            // Cells whose si has no record with a text: there is nothing to translate from, so
            // unshareFormulas takes the formula off these cells and keeps their values.
            if (it == groups.end()) { fallback.insert(f.si); continue; }
            Group& g = it->second;
            if (r < g.ref.r1 || r > g.ref.r2 || en.col < g.ref.c1 || en.col > g.ref.c2) g.ok = false;
            // The text is written for the first cell of the ref, and all translations below are
            // measured from that corner. A master sitting anywhere else would shift every member.
            if (en.slot == g.master && (r != g.ref.r1 || en.col != g.ref.c1)) g.ok = false;
        }
    });
    if (!anyShared) return;
    const int k = e.at, end = e.at + e.n - 1, limit = e.rows ? kMaxRows : kMaxCols;
    auto axisLo = [&](const Area& a) { return e.rows ? a.r1 : a.c1; };
    auto axisHi = [&](const Area& a) { return e.rows ? a.r2 : a.c2; };
    auto place = [&](const Area& ref, int x) { return e.rows ? CellRef{x, ref.c1} : CellRef{ref.r1, x}; };
    // True when the cell holds a shared record of this si. The slot is checked against the record
    // count first, since 0 stands for no formula.
    auto memberAt = [&](CellRef p, int si) {
        const std::uint32_t slot = ws->cells.formulaOf(p.row, p.col);
        return slot && slot <= ws->formulas.size() && ws->formulas[slot - 1].kind == FormulaRec::Shared && ws->formulas[slot - 1].si == si;
    };
    for (auto& [si, g] : groups) {
        // The first cell must really hold the master record: the pass above only looked at cells
        // that exist, so a master held by no cell is caught here.
        if (!g.ok || !g.master || ws->cells.formulaOf(g.ref.r1, g.ref.c1) != g.master) { fallback.insert(si); continue; }
        const FormulaRec& m = ws->formulas[g.master - 1];
        const formula::Formula parsed = formula::Formula::parse(m.text, Notation::A1, g.ref.r1, g.ref.c1);
        if (!parsed.isValid()) { fallback.insert(si); continue; }
        // how far the cells read forward and back along the axis
        int up = 0, down = 0;
        auto take = [&](const formula::RefCoord& c) {
            // Absolute coordinates are left out because they name the same place for every member,
            // and one adjusted text therefore serves them all. The relative ones are offsets from
            // the reading cell.
            if (!c.absolute) { up = std::max(up, c.value); down = std::max(down, -c.value); }
        };
        for (const formula::Ref& x : parsed.references()) {
            // Whole-column references carry no row to measure in a row edit, and whole-row
            // references no column in a column edit, so those are skipped.
            if (e.rows && x.kind != formula::Ref::Kind::Cols) { take(x.row1); take(x.row2); }
            if (!e.rows && x.kind != formula::Ref::Kind::Rows) { take(x.col1); take(x.col2); }
        }
        const int lo = axisLo(g.ref), hi = axisHi(g.ref);
        // Near the last row or column some members' references would be cut off by the limit and
        // others not, so one text could no longer describe the group.
        if (e.insert && hi + e.n + up > limit) { fallback.insert(si); continue; }
        // the places whose reads cross the edit point, and the deleted ones
        const int winLo = k - up, winHi = e.insert ? k + down - 1 : end + down;
        auto dead = [&](int x) { return !e.insert && x >= k && x <= end; };
        if (winLo - 1 >= lo) g.pieces.push_back({lo, std::min(hi, winLo - 1)});
        // Each surviving place in the window becomes a part of its own. For a group over rows
        // 2..20 that reads the row above, deleting 10..11 gives a window of 10..12 and the parts
        // 2..9, 12 and 13..20; inserting at 10 gives 2..9, 10 and 11..20.
        for (int x = std::max(lo, winLo); x <= std::min(hi, winHi); ++x)
            if (!dead(x)) g.pieces.push_back({x, x});
        if (winHi + 1 <= hi) g.pieces.push_back({std::max(lo, winHi + 1), hi});
        // A single part that starts at the group's first place needs no new records. This also
        // covers a group that loses nothing but its tail; its ref is shortened further down.
        if (g.pieces.size() == 1 && g.pieces[0].a == lo) continue;   // the group moves whole
        bool placed = true;
        for (Piece& p : g.pieces) {
            if (p.a == lo) continue;
            // A new part's text goes to its first cell, so a gap there would leave the part
            // without a master. The part at lo was already checked above.
            if (!memberAt(place(g.ref, p.a), si)) { placed = false; break; }
        }
        if (!placed) { fallback.insert(si); continue; }
    }
    // Done before any new record is written. unshareFormulas appends records and does not remove
    // any, so the master slots kept for the other groups remain right.
    for (const int si : fallback) { groups.erase(si); ws->unshareFormulas(si); }
    // new records for the parts without the first cell; a part of one cell gets a text instead
    const auto single = [&](const Group& g, const Piece& p) {
        return p.a == p.b && (e.rows ? g.ref.c1 == g.ref.c2 : g.ref.r1 == g.ref.r2);
    };
    for (auto& [si, g] : groups) {
        const int lo = axisLo(g.ref);
        const std::uint32_t master = g.master;
        // Stays false when no part begins at the group's first place, which happens when a
        // deletion takes that place.
        bool kept = false;
        for (Piece& p : g.pieces) {
            Area part = g.ref;
            (e.rows ? part.r1 : part.c1) = p.a;
            (e.rows ? part.r2 : part.c2) = p.b;
            // The old record goes on serving this part, so its slot and text stay and just the ref
            // shrinks to the part.
            if (p.a == lo) { ws->formulas[master - 1].ref = formatArea(part, false, false); kept = true; continue; }
            if (single(g, p)) continue;
            const CellRef at = place(g.ref, p.a);
            FormulaRec head;
            // The text is rewritten as if copied from the group's first cell to the part's first
            // cell, still in positions before the edit. Records are looked up by index each time,
            // because the push_back calls below may move the whole vector.
            head.text = formula::translateFormula(ws->formulas[master - 1].text, Notation::A1, g.ref.r1, g.ref.c1,
                                                  at.row - g.ref.r1, at.col - g.ref.c1);
            head.kind = FormulaRec::Shared;
            head.spelled = ws->formulas[master - 1].spelled;
            head.si = nextSi++;
            head.rawAttrs = ws->formulas[master - 1].rawAttrs;
            head.ref = formatArea(part, false, false);
            // One record without a text serves all the other cells of the part; they find their
            // formula through si.
            FormulaRec child;
            child.kind = FormulaRec::Shared;
            child.spelled = head.spelled;
            child.si = head.si;
            ws->formulas.push_back(std::move(head));
            // The size after the push is the 1-based slot of the record just added, so it has to
            // be read before the child goes in.
            p.master = std::uint32_t(ws->formulas.size());
            ws->formulas.push_back(std::move(child));
            p.child = std::uint32_t(ws->formulas.size());
        }
        if (!kept) {
            // the first cell is deleted, or alone between the sides: its record is a plain one
            FormulaRec& m = ws->formulas[master - 1];
            // The text is kept on purpose: the last pass still translates single cells' formulas
            // from this record, even when its own cell is about to be deleted.
            m.kind = FormulaRec::Normal;
            m.spelled = false;
            m.si = -1;
            m.ref.clear();
        }
    }
    if (groups.empty()) return;
    ws->cells.forEachRowMutable([&](int r, Row& row) {
        for (RowFormulas::Entry& en : row.formulas) {
            const FormulaRec& f = ws->formulas[en.slot - 1];
            // Records with a text are masters and were settled above. What is left here is members
            // that must be pointed at the record of their part.
            if (f.kind != FormulaRec::Shared || !f.text.isEmpty()) continue;
            auto it = groups.find(f.si);
            if (it == groups.end() || it->second.pieces.empty()) continue;
            const Group& g = it->second;
            const int x = e.rows ? r : int(en.col);
            const Piece* p = nullptr;
            for (const Piece& q : g.pieces) if (x >= q.a && x <= q.b) { p = &q; break; }
            if (!p || p->a == axisLo(g.ref)) continue;    // deleted, or where the first cell stays
            if (p->master) {
                const CellRef at = place(g.ref, p->a);
                // The part's first cell takes the record with the text and its other cells take
                // the one without. No text is built for them, so a long column costs two records.
                en.slot = r == at.row && en.col == at.col ? p->master : p->child;
                continue;
            }
            FormulaRec own;
            own.text = formula::translateFormula(ws->formulas[g.master - 1].text, Notation::A1, g.ref.r1, g.ref.c1,
                                                 r - g.ref.r1, en.col - g.ref.c1);
            // f refers into this vector and is dead after the push, which is why nothing below
            // reads it. The slot is the new size, again 1-based.
            ws->formulas.push_back(std::move(own));
            en.slot = std::uint32_t(ws->formulas.size());
        }
    });
    // Set even when the groups kept their records, since their refs have been rewritten.
    xlsx::fileOf(*ws).formulasChanged = true;
}

void structural(Worksheet* ws, const EditSpec& e, int copyOrigin) {
    // The order in this function matters: protection is checked before anything changes, formulas
    // and names are adjusted at old positions, then cells move, then everything else that stores
    // positions follows, and the calculation engine is told last.
    if (e.n <= 0) return;
    checkStructure(ws, e.rows, e.insert);
    Workbook* wb = ws->Parent();
    CalcScope scope(wb);
    formula::StructuralEdit fe;
    fe.sheet = ws->Name();
    fe.axis = e.rows ? formula::StructuralEdit::Axis::Rows : formula::StructuralEdit::Axis::Cols;
    fe.at = e.at;
    fe.count = e.n;
    fe.insert = e.insert;

    // formulas of the sheet and formulas elsewhere that name it, read at their positions
    // before the edit; the rest of the book is not visited
    CalcEngine& calc = wb->calc();
    std::vector<CellRef> changed;     // cells of this sheet whose formulas read other cells now
    std::vector<Area> changedGroups;  // shared groups of this sheet that do
    // Rewrites one record for the edit. Here r and col are the cell's place before the edit, while
    // nr and nc are its place after it; whatever is queued for recalculation uses the latter.
    auto adjust = [&](Worksheet& s, int r, int col, std::uint32_t slot) {
        FormulaRec& f = s.formulas[slot - 1];
        // Members of a shared group have no text and follow their master. splitSharedForEdit has
        // already arranged that one rewritten text is right for all of them.
        if (f.text.isEmpty()) return;
        const bool same = &s == ws;
        bool sameForm = false;
        const QString t = formula::adjustFormulaForEdit(f.text, Notation::A1, s.Name(), r, col, fe, nullptr, &sameForm);
        int nr = r, nc = col;
        // Cells on other sheets do not move, so they stay. On the edited sheet a false result
        // means that the formula's own cell is deleted, and it must not be queued.
        const bool stays = !same || formula::movedPosition(fe, &nr, &nc);
        if (sameForm && stays) {
            // moved along with everything it reads: its parsed form is kept
            if (auto pf = calc.sharedFormulaAt(&s, r, col)) calc.seed(&s, slot - 1, nr, nc, t, pf);
        }
        if (t != f.text) {
            f.text = t;
            xlsx::fileOf(s).formulasChanged = true;
            xlsx::fileOf(s).dirty = true;
            // Other sheets keep their layout, so their cells can be refreshed at once. Cells of
            // the edited sheet have to wait until they have moved and sheetChanged has run.
            if (!same) calc.refresh(&s, CellRef{r, col});
            else if (stays && !sameForm) changed.push_back({nr, nc});
        }
        Area ref;
        // Array and shared records also name the cells they cover, and that ref must move with
        // them. If the whole area is deleted the ref is left as it was.
        if (same && (f.kind == FormulaRec::Array || f.kind == FormulaRec::Shared) && parseArea(f.ref, &ref) && shiftArea(ref, e)) {
            f.ref = formatArea(ref, false, false);
            // a group whose formula now reads other cells: all of it is recalculated
            if (f.kind == FormulaRec::Shared && stays && !sameForm) changedGroups.push_back(ref);
        }
    };
    if (!ws->formulas.empty()) {
        // Must come before the adjust pass: that pass rewrites a group's text once, which is right
        // only after members affected differently have been separated.
        splitSharedForEdit(ws, e);
        ws->cells.forEachRowMutable([&](int r, Row& row) {
            for (const RowFormulas::Entry& c : row.formulas) adjust(*ws, r, c.col, c.slot);
        });
    }
    for (const auto& sp : wb->sheets_) {
        Worksheet& s = *sp;
        if (&s == ws || s.formulas.empty()) continue;
        const std::vector<CellRef> naming = calc.formulasNaming(&s, ws->Name());
        if (naming.empty()) continue;
        bool shared = false;
        // A single shared record among the formulas that name the sheet is enough to unshare. The
        // groups of that other sheet are not split along the edit, as those of the edited sheet
        // are.
        for (const CellRef p : naming) {
            const std::uint32_t slot = s.cells.formulaOf(p.row, p.col);
            if (slot && slot <= s.formulas.size() && s.formulas[slot - 1].kind == FormulaRec::Shared) shared = true;
        }
        if (shared) {
            // a shared group that names the sheet becomes one formula per cell first
            s.unshareFormulas();
            // Asked a second time because unsharing gave the former members records and texts of
            // their own, and each of those has to be adjusted.
            for (const CellRef p : calc.formulasNaming(&s, ws->Name()))
                if (const std::uint32_t slot = s.cells.formulaOf(p.row, p.col); slot && slot <= s.formulas.size()) adjust(s, p.row, p.col, slot);
            continue;
        }
        for (const CellRef p : naming)
            if (const std::uint32_t slot = s.cells.formulaOf(p.row, p.col); slot && slot <= s.formulas.size()) adjust(s, p.row, p.col, slot);
    }
    bool namesMoved = false;
    // Defined names have no cell of their own, so they are adjusted as if they stood in A1. A
    // workbook-wide name has no sheet either and passes an empty one.
    for (DefinedName& n : wb->Names()) {
        const QString t = formula::adjustFormulaForEdit(n.refersTo, Notation::A1, n.scope ? n.scope->Name() : QString(), 1, 1, fe);
        if (t != n.refersTo) { n.refersTo = t; xlsx::fileOf(*wb).structureDirty = true; namesMoved = true; }
    }
    if (namesMoved) calc.namesChanged();
    for (CondFormat& cf : ws->condFormats_) {
        Area first;
        // A conditional format's formula is written for the top left cell of its first area. It is
        // adjusted here, while sqref still holds the old position.
        if (!cf.formula.isEmpty() && parseArea(cf.sqref.section(' ', 0, 0), &first))
            cf.formula = formula::adjustFormulaForEdit(cf.formula, Notation::A1, ws->Name(), first.r1, first.c1, fe);
        const QString moved = shiftSqref(cf.sqref, e);
        // The kept XML is patched by searching for the old sqref text, so this has to happen
        // before cf.sqref is overwritten.
        if (!cf.rawXml.isEmpty())
            cf.rawXml.replace(QStringLiteral("sqref=\"%1\"").arg(cf.sqref), QStringLiteral("sqref=\"%1\"").arg(moved));
        cf.sqref = moved;
    }
    // A format whose areas were all deleted has an empty sqref and is dropped.
    ws->condFormats_.erase(std::remove_if(ws->condFormats_.begin(), ws->condFormats_.end(),
                                          [](const CondFormat& c) { return c.sqref.isEmpty(); }), ws->condFormats_.end());

    // the cells
    if (e.rows) {
        // The stores move only now, since all the lookups above were made at the old positions.
        if (e.insert) shiftRowsDown(ws->cells, e.at, e.n, kMaxRows);
        else removeRows(ws->cells, e.at, e.n);
    } else {
        if (e.insert) shiftColumnsRight(ws->cells, e.at, e.n, kMaxCols);
        else removeColumns(ws->cells, e.at, e.n);
        std::map<int, ColProps> cols;
        for (const auto& [c, p] : ws->cols) {
            int lo = c, hi = c;
            // The limit is one past the last column on purpose: a column pushed off the sheet
            // lands on kMaxCols + 1 and is dropped, where a limit of kMaxCols would pile it onto
            // the last column's properties.
            if (shiftSpan(&lo, &hi, e.at, e.n, e.insert, kMaxCols + 1) && lo <= kMaxCols) cols[lo] = p;
        }
        ws->cols.swap(cols);
        xlsx::fileOf(*ws).colsDirty = true;
        // Grows or shrinks by the count, held between 0 and the sheet's last column.
        ws->maxCol = e.insert ? std::min(ws->maxCol + e.n, kMaxCols) : std::max(0, ws->maxCol - e.n);
    }
    // inserted rows/columns take the look of their neighbour
    if (e.insert) {
        // Positions are those after the insertion: the neighbour below or to the right now starts
        // at at + n, the one above or to the left is at - 1. Inserting at 1 with the default
        // origin gives 0, and then no look is copied.
        const int src = copyOrigin == xlFormatFromRightOrBelow ? e.at + e.n : e.at - 1;
        if (e.rows && src >= 1) {
            if (const Row* sr = ws->cells.row(src)) {
                // A copy, because obtainRow adds rows to the same store while the loop runs and
                // the pointer should not be relied on across that.
                const Row from = *sr;
                for (int k = 0; k < e.n; ++k) {
                    Row& nr = ws->cells.obtainRow(e.at + k);
                    nr.height = from.height;
                    nr.customHeight = from.customHeight;
                    nr.customFormat = from.customFormat;
                    nr.style = from.style;
                    nr.outline = from.outline;
                    // Only styles are taken over; values and formulas of the neighbour stay where
                    // they are.
                    for (const Cell& c : from.cells)
                        if (c.style) nr.obtain(c.col).style = c.style;
                }
            }
        } else if (!e.rows && src >= 1) {
            auto it = ws->cols.find(src);
            if (it != ws->cols.end())
                for (int k = 0; k < e.n; ++k) ws->cols[e.at + k] = it->second;
            ws->cells.forEachRowMutable([&](int, Row& row) {
                const Cell* c = row.find(src);
                if (!c || !c->style) return;
                // Read out before the loop: obtain may add cells to this very row, after which c
                // need not point at the same cell.
                const std::uint32_t st = c->style;
                for (int k = 0; k < e.n; ++k) row.obtain(e.at + k).style = st;
            });
        }
    }

    // everything else that names cells
    std::vector<Area> merges;
    // A merge cut down to one cell is no longer a merge and is dropped along with those deleted
    // entirely.
    for (Area a : ws->merges) if (shiftArea(a, e) && (a.r1 != a.r2 || a.c1 != a.c2)) merges.push_back(a);
    ws->merges.swap(merges);
    std::vector<Hyperlink> links;
    for (Hyperlink h : ws->hyperlinks_) if (shiftArea(h.ref, e)) links.push_back(h);
    ws->hyperlinks_.swap(links);
    std::vector<Comment> notes;
    for (Comment c : ws->comments_) if (shiftPoint(&c.row, &c.col, e)) notes.push_back(c);
    ws->comments_.swap(notes);
    for (TableInfo& t : ws->tables_) {
        Area a = t.ref;
        // A table whose whole area is deleted is kept at its old top row, with one row below the
        // header or as a single row when it has none.
        if (!shiftArea(a, e)) { a = t.ref; a.r2 = a.r1 + (t.headerRow ? 1 : 0); }
        if (t.headerRow && a.r2 == a.r1) a.r2 = a.r1 + 1;   // a table keeps one data row
        // Compared with the old ref so that only tables that really changed are marked. A table on
        // rows 5..6 that loses row 6 shrinks to 5..5, is stretched back to 5..6 and stays
        // unmarked.
        if (a.r1 != t.ref.r1 || a.r2 != t.ref.r2 || a.c1 != t.ref.c1 || a.c2 != t.ref.c2) {
            t.ref = a;
            t.dirty = true;
            xlsx::fileOf(*ws).tablesDirty = true;
        }
    }
    if (e.rows) {
        std::vector<int> breaks;
        for (int b : ws->page_.rowBreaks) {
            // A break is stored as the row above it, but it belongs to the row that starts the new
            // page, so that row is the one shifted. With 2 rows inserted at 11, a break stored as
            // 10 tracks row 11 to 13 and is stored as 12. If the row is deleted the break goes
            // too.
            int r = b + 1, c = 1;
            if (shiftPoint(&r, &c, e) && r > 1) breaks.push_back(r - 1);
        }
        ws->page_.rowBreaks.swap(breaks);
    }
    AutoFilterState& af = ws->autoFilter_;
    // With its whole range deleted the filter is reset to the default state, which also empties
    // the list of hidden rows handled next.
    if (af.on && !shiftArea(af.range, e)) af = AutoFilterState();
    if (e.rows) {
        std::vector<int> hidden;
        for (int r : af.hiddenRows) { int c = 1; if (shiftPoint(&r, &c, e)) hidden.push_back(r); }
        af.hiddenRows.swap(hidden);
    }
    if (!ws->cellExtras.isEmpty()) {
        QHash<quint64, std::string> extras;
        for (auto it = ws->cellExtras.constBegin(); it != ws->cellExtras.constEnd(); ++it) {
            // The key packs the row above a 16-bit column. Since positions are part of the key,
            // the table is rebuilt under new keys rather than changed in place.
            int r = int(it.key() >> 16), c = int(it.key() & 0xFFFF);
            if (shiftPoint(&r, &c, e)) extras.insert(Worksheet::key(r, c), it.value());
        }
        ws->cellExtras.swap(extras);
    }
    Area sel = ws->selection_;
    // A selection deleted entirely collapses to the active cell's old place, and an active cell
    // that is deleted goes to the selection's top left corner.
    if (!shiftArea(sel, e)) sel = {ws->activeCell_.row, ws->activeCell_.col, ws->activeCell_.row, ws->activeCell_.col};
    CellRef act = ws->activeCell_;
    if (!shiftPoint(&act.row, &act.col, e)) act = {sel.r1, sel.c1};
    ws->selection_ = sel;
    ws->activeCell_ = act;

    // Everything below stores positions, so the parts are flagged for saving without checking
    // which of them changed.
    WorksheetFileState& fs = xlsx::fileOf(*ws);
    fs.mergesDirty = fs.linksDirty = fs.condDirty = fs.pageDirty = fs.outlineDirty = fs.commentsDirty = true;
    fs.viewDirty = true;
    fs.formulasChanged = true;
    // the sheet's formula cells moved: its nodes are read again. What gets recalculated: the
    // formulas that read other cells now, and whatever reads the cells where rows or columns
    // came or went (A:A over deleted rows reads fewer cells with the same text).
    calc.sheetChanged(ws);
    // These positions are the ones after the edit, so they make sense only once sheetChanged has
    // read the moved cells.
    for (const CellRef p : changed) calc.markDirty(ws, p.row, p.col);
    for (const Area& a : changedGroups) calc.markDirty(ws, a);
    if (e.insert) calc.markDirty(ws, e.rows ? Area{e.at, 1, std::min(e.at + e.n - 1, kMaxRows), kMaxCols}
                                            : Area{1, e.at, kMaxRows, std::min(e.at + e.n - 1, kMaxCols)});
    else calc.markDirty(ws, e.rows ? Area{std::max(1, e.at - 1), 1, std::min(e.at, kMaxRows), kMaxCols}
                                   : Area{1, std::max(1, e.at - 1), kMaxRows, std::min(e.at, kMaxCols)});
    ws->touch();
}

// Cells of `src` moved to start at row/column `to` (cut and insert). The destination rows or
// columns are empty new ones.
void moveBlock(Worksheet* ws, bool rows, int from, int n, int to) {
    // Signed distance along the axis: negative when the block moves up or left. Formulas are
    // rewritten first, at old positions, and the cells are moved after that.
    const int d = to - from;
    Workbook* wb = ws->Parent();
    const Area block = rows ? Area{from, 1, from + n - 1, kMaxCols} : Area{1, from, kMaxRows, from + n - 1};
    auto inBlock = [&](int r, int c) { return r >= block.r1 && r <= block.r2 && c >= block.c1 && c <= block.c2; };
    CalcEngine& calc = wb->calc();
    std::vector<CellRef> changed;   // formula cells of this sheet, at their new places, that read other cells now
    auto move = [&](Worksheet& s, int r, int col, std::uint32_t slot) {
        FormulaRec& f = s.formulas[slot - 1];
        const bool same = &s == ws;
        // For other sheets a plain search for the sheet's name, ignoring case, spares the rewrite
        // when the text cannot name it.
        if (f.text.isEmpty() || (!same && !f.text.contains(ws->Name(), Qt::CaseInsensitive))) return;
        // A formula's own cell moves just when it lies in the block. Old and new place are both
        // passed on, so that relative references can be worked out from either.
        const bool moves = same && inBlock(r, col);
        const int nr = moves && rows ? r + d : r, nc = moves && !rows ? col + d : col;
        const QString t = formula::moveReferences(f.text, Notation::A1, s.Name(), r, col, nr, nc, ws->Name(), block.r1,
                                                  block.c1, block.r2, block.c2, rows ? d : 0, rows ? 0 : d);
        if (t == f.text) return;
        f.text = t;
        if (same) {
            // Collected at the new place and marked after sheetChanged; cells of other sheets do
            // not move and are refreshed directly.
            changed.push_back({nr, nc});
            return;
        }
        xlsx::fileOf(s).formulasChanged = true;
        xlsx::fileOf(s).dirty = true;
        calc.refresh(&s, CellRef{r, col});
    };
    // the sheet's formulas and those elsewhere that name it; the rest of the book is not visited
    ws->cells.forEachRowMutable([&](int r, Row& row) {
        for (const RowFormulas::Entry& c : row.formulas) move(*ws, r, c.col, c.slot);
    });
    for (const auto& sp : wb->sheets_) {
        Worksheet& s = *sp;
        if (&s == ws || s.formulas.empty()) continue;
        for (const CellRef p : calc.formulasNaming(&s, ws->Name()))
            if (const std::uint32_t slot = s.cells.formulaOf(p.row, p.col); slot && slot <= s.formulas.size()) move(s, p.row, p.col, slot);
    }
    if (rows) {
        for (int k = 0; k < n; ++k) {
            Row* src = ws->cells.row(from + k);
            if (!src) continue;
            // The row is taken out and its source emptied before obtainRow is called, because that
            // call may add a row to the store and src is not used afterwards.
            Row moved = std::move(*src);
            *src = Row();
            ws->cells.obtainRow(to + k) = std::move(moved);
        }
    } else {
        ws->cells.forEachRowMutable([&](int, Row& row) {
            bool any = false;
            for (Cell& c : row.cells)
                if (c.col >= from && c.col < from + n) { c.col = std::uint16_t(c.col + d); any = true; }
            // Changing the column numbers breaks the row's column order, which its cells are kept
            // in, so the row is sorted again when something moved. The formula entries hold
            // columns of their own and get the same mapping.
            if (any) std::sort(row.cells.begin(), row.cells.end(), [](const Cell& a, const Cell& b) { return a.col < b.col; });
            row.formulas.remap([&](int c) { return c >= from && c < from + n ? c + d : c; });
        });
        for (int k = 0; k < n; ++k) {
            auto it = ws->cols.find(from + k);
            if (it == ws->cols.end()) continue;
            // Just the columns that have properties are carried over; the entry is taken from the
            // old place so that it is not left behind twice.
            ws->cols[to + k] = it->second;
            ws->cols.erase(from + k);
        }
        xlsx::fileOf(*ws).colsDirty = true;
    }
    for (Area& m : ws->merges)
        if (inBlock(m.r1, m.c1) && inBlock(m.r2, m.c2)) { if (rows) { m.r1 += d; m.r2 += d; } else { m.c1 += d; m.c2 += d; } }
    xlsx::fileOf(*ws).mergesDirty = true;
    xlsx::fileOf(*ws).formulasChanged = true;
    // the sheet's nodes are read again; recalculated: what now reads other cells and whatever
    // reads the cells the block left or came to
    calc.sheetChanged(ws);
    for (const CellRef p : changed) calc.markDirty(ws, p.row, p.col);
    // Both ends are marked, since formulas reading the old place and formulas reading the new one
    // can each have a different result now.
    calc.markDirty(ws, block);
    calc.markDirty(ws, rows ? Area{to, 1, to + n - 1, kMaxCols} : Area{1, to, kMaxRows, to + n - 1});
}

// ---- copy and paste ---------------------------------------------------------------------

struct Snap {
    int dr, dc;                // offset inside the source
    CellValue value;
    QString formula;           // A1 text without "=", empty when a constant
    std::uint32_t style;
    bool blank;                // no value and no formula
};

std::vector<Snap> snapshot(Worksheet* ws, const Area& a) {
    std::vector<Snap> out;
    // Whole columns are cut to the last row in use, so copying A:A does not walk the entire sheet.
    // Cells that are not stored leave no entry; paste deals with those by clearing the destination
    // first.
    const int last = std::min(a.r2, ws->cells.maxRow());
    for (int r = a.r1; r <= last; ++r) {
        const Row* row = ws->cells.row(r);
        if (!row) continue;
        for (const Cell& c : row->cells) {
            if (c.col < a.c1 || c.col > a.c2) continue;
            Snap s{r - a.r1, c.col - a.c1, ws->valueOf(c), QString(), c.style, false};
            if (row->formulaOf(c.col)) s.formula = ws->formulaText(r, c.col);
            // A cell that has a style and nothing else is still recorded, as blank, so that its
            // format can be pasted.
            s.blank = s.value.isEmpty() && s.formula.isEmpty();
            out.push_back(std::move(s));
        }
    }
    return out;
}

double numberOf(const CellValue& v, bool* ok) {
    *ok = true;
    // An empty cell counts as 0. Text and errors clear ok, and callers then leave the destination
    // alone.
    if (v.isEmpty()) return 0;
    if (v.isNumber() || v.isBoolean()) return v.asNumber();
    *ok = false;
    return 0;
}

QChar opChar(int op) {
    switch (op) {
    case xlPasteSpecialOperationAdd: return '+';
    case xlPasteSpecialOperationSubtract: return '-';
    case xlPasteSpecialOperationMultiply: return '*';
    default: return '/';
    }
}

CellValue combine(const CellValue& dst, const CellValue& src, int op) {
    bool okD = false, okS = false;
    double d = numberOf(dst, &okD), s = numberOf(src, &okS);
    // Number-like text is accepted in the destination but not in the source: "5" plus a copied 2
    // gives 7, while 5 plus a copied "2" stays 5.
    if (!okD && dst.isText()) okD = formula::parseNumberText(dst.asText(), &d);
    if (!okD || !okS) return dst;           // text and errors are left as they are
    switch (op) {
    case xlPasteSpecialOperationAdd: return CellValue::number(d + s);
    case xlPasteSpecialOperationSubtract: return CellValue::number(d - s);
    case xlPasteSpecialOperationMultiply: return CellValue::number(d * s);
    // The default case is division, as in opChar; the two must agree, because one computes values
    // and the other writes the sign into formulas.
    default: return s == 0 ? CellValue::error(ErrorCode::Div0) : CellValue::number(d / s);
    }
}

void paste(Worksheet* src, const Area& from, Worksheet* dst, const Area& toIn, int pasteType, int op, bool skipBlanks,
           bool transpose) {
    const bool sameBook = src->Parent() == dst->Parent();
    const int sr = from.r2 - from.r1 + 1, sc = from.c2 - from.c1 + 1;
    // A transposed source swaps its sides, so a source of 3 rows by 1 column pastes as 1 row by 3
    // columns. The tiling below works on this shape.
    const int pr = transpose ? sc : sr, pc = transpose ? sr : sc;   // pasted shape
    // a destination that is a whole multiple of the source is filled with copies
    Area to = toIn;
    const int tr = to.r2 - to.r1 + 1, tc = to.c2 - to.c1 + 1;
    // Each direction is decided by itself. Two source rows into six give three copies; into five,
    // which does not divide, they give one copy, and the area shrinks to two rows.
    const int tilesR = (tr % pr == 0 && tr >= pr) ? tr / pr : 1;
    const int tilesC = (tc % pc == 0 && tc >= pc) ? tc / pc : 1;
    to.r2 = std::min(kMaxRows, to.r1 + tilesR * pr - 1);
    to.c2 = std::min(kMaxCols, to.c1 + tilesC * pc - 1);
    // Checked for the whole final area before the first write, so a refused paste changes nothing.
    dst->checkWritable(to, pasteType == xlPasteFormats);
    const bool content = pasteType != xlPasteFormats;
    const bool styles = pasteType == xlPasteAll || pasteType == xlPasteFormats;
    const bool numFmts = pasteType == xlPasteValuesAndNumberFormats || pasteType == xlPasteFormulasAndNumberFormats;
    const bool formulas = pasteType == xlPasteAll || pasteType == xlPasteFormulas || pasteType == xlPasteFormulasAndNumberFormats;
    const bool operate = op != xlPasteSpecialOperationNone && op != 0 && content;
    // Taken before the destination is cleared, so source and destination may overlap on one sheet.
    const std::vector<Snap> snap = snapshot(src, from);
    StyleTable& st = dst->styles();
    Workbook* wb = dst->Parent();
    // styles of another workbook are added to this one's table, so formats travel with the cells
    QHash<std::uint32_t, std::uint32_t> memo;
    auto style = [&](std::uint32_t s) { return sameBook ? s : st.importXf(src->styles(), s, memo); };
    wb->calc().markDirty(dst, to);

    // cells of the destination that the source leaves blank
    if (!skipBlanks && !operate) {
        // The snapshot has no entry for source cells that are not stored, so old contents at those
        // places would survive without this. With skipBlanks or an operation they are meant to
        // survive.
        if (content) Range(dst, to).ClearContents();
        if (styles) {
            for (int r = to.r1; r <= std::min(to.r2, dst->cells.maxRow()); ++r) {
                Row* row = dst->cells.row(r);
                if (!row) continue;
                for (Cell& c : row->cells) {
                    if (c.col < to.c1 || c.col > to.c2) continue;
                    // Maps the cell back into the source through its offset within its copy; the
                    // offsets change roles when transposed.
                    const int dr = (r - to.r1) % pr, dc = (c.col - to.c1) % pc;
                    c.style = style(src->styleAt(from.r1 + (transpose ? dc : dr), from.c1 + (transpose ? dr : dc)));
                }
            }
            // Column properties travel only with whole columns. Where the source column has none,
            // the destination's are erased so that both look alike.
            if (wholeColumns(from) && wholeColumns(to) && !transpose) {
                for (int k = 0; k <= to.c2 - to.c1; ++k) {
                    auto it = src->cols.find(from.c1 + k % pc);
                    if (it != src->cols.end()) {
                        dst->cols[to.c1 + k] = it->second;
                        dst->cols[to.c1 + k].style = style(it->second.style);
                    } else {
                        dst->cols.erase(to.c1 + k);
                    }
                }
                xlsx::fileOf(*dst).colsDirty = true;
            }
        }
    }
    for (int ti = 0; ti < tilesR; ++ti)
        for (int tj = 0; tj < tilesC; ++tj)
            for (const Snap& s : snap) {
                // A cell that has a formula is not blank even when its result is empty, so it is
                // not skipped.
                if (skipBlanks && s.blank) continue;
                const int r = to.r1 + ti * pr + (transpose ? s.dc : s.dr);
                const int c = to.c1 + tj * pc + (transpose ? s.dr : s.dc);
                if (r > kMaxRows || c > kMaxCols) continue;
                if (styles) dst->cells.obtainCell(r, c).style = style(s.style);
                if (numFmts) {
                    const StyleTable& srcStyles = src->styles();
                    // A format id has meaning only within its own workbook's table, so between
                    // workbooks the format code is looked up and added on the other side.
                    const int id = sameBook ? st.xf(s.style).numFmtId : st.addNumFmt(srcStyles.numFmtCode(srcStyles.xf(s.style).numFmtId));
                    Range(dst, {r, c, r, c}).editXf([&](XfSpec& x) { x.numFmtId = id; }, false);
                }
                if (!content) continue;
                const int srcR = from.r1 + s.dr, srcC = from.c1 + s.dc;
                if (operate) {
                    Cell* dc = dst->cells.cell(r, c);
                    // A destination formula is kept and the operand appended to it: A1+B1
                    // multiplied by 3 becomes (A1+B1)*3. The parentheses keep the old formula
                    // together as one operand. A source that is not a number leaves it unchanged.
                    if (dc && dst->cells.formulaOf(r, c)) {
                        bool ok = false;
                        const double x = numberOf(s.value, &ok);
                        if (!ok) continue;
                        dst->setFormulaText(r, c, QStringLiteral("(%1)%2%3").arg(dst->formulaText(r, c), QString(opChar(op)), formula::formatGeneral(x)));
                        continue;
                    }
                    const CellValue cur = dc ? dst->valueOf(*dc) : CellValue();
                    const CellValue res = combine(cur, s.value, op);
                    if (res != cur || (!dc && !res.isEmpty())) dst->setCell(r, c, res);
                    continue;
                }
                if (formulas && !s.formula.isEmpty()) {
                    QString text = s.formula;
                    // Relative references move by the distance between the copied cell and this
                    // one, so each tile gets its own text. Pasting onto the very same cell keeps
                    // the text as it is.
                    if (r != srcR || c != srcC || dst != src)
                        text = formula::translateFormula(s.formula, Notation::A1, srcR, srcC, r - srcR, c - srcC);
                    dst->setFormulaCell(r, c, text);
                } else if (!s.value.isEmpty()) {
                    dst->setCell(r, c, s.value);
                } else if (!s.formula.isEmpty()) {
                    dst->clearCell(r, c);
                }
            }
    // whole rows carry their heights, row formats and merged areas along, as the spreadsheet
    // copies rows
    if (styles && !transpose && wholeRows(from) && wholeRows(to)) {
        // The looks are read into a list before any row is written, because source and destination
        // rows may belong to the same sheet and overlap.
        struct RowLook { float height; bool customHeight, customFormat; std::uint32_t style; };
        std::vector<RowLook> looks;
        for (int k = 0; k < pr; ++k) {
            const Row* row = src->cells.row(from.r1 + k);
            looks.push_back(row ? RowLook{row->height, row->customHeight, row->customFormat, row->customFormat ? style(row->style) : 0}
                                : RowLook{0, false, false, 0});
        }
        std::vector<Area> merged;
        for (const Area& m : src->merges)
            if (m.r1 >= from.r1 && m.r2 <= from.r2) merged.push_back(m);
        auto& dm = dst->merges;
        // Every merge touching the destination rows goes, because a pasted merge overlapping an
        // old one would cover cells twice.
        dm.erase(std::remove_if(dm.begin(), dm.end(), [&](const Area& m) { return !(m.r2 < to.r1 || m.r1 > to.r2); }), dm.end());
        for (int ti = 0; ti < tilesR; ++ti) {
            const int shift = to.r1 + ti * pr - from.r1;
            for (int k = 0; k < pr; ++k) {
                const int r = to.r1 + ti * pr + k;
                if (r > kMaxRows) break;
                const RowLook& l = looks[std::size_t(k)];
                Row* existing = dst->cells.row(r);
                // A row that does not exist and would receive neither a height nor a format is not
                // created.
                if (!existing && l.height == 0 && !l.customFormat) continue;
                Row& row = existing ? *existing : dst->cells.obtainRow(r);
                row.height = l.height;
                row.customHeight = l.customHeight;
                row.customFormat = l.customFormat;
                row.style = l.style;
            }
            for (Area m : merged) {
                m.r1 += shift;
                m.r2 += shift;
                // The last copy may run past the sheet's end; a merge that would cross it is left
                // out rather than cut.
                if (m.r2 <= kMaxRows) dm.push_back(m);
            }
        }
        xlsx::fileOf(*dst).mergesDirty = true;
    }
    // A paste that reaches the last column, such as one of whole rows, does not raise maxCol;
    // otherwise every column would count as used.
    if (to.c2 < kMaxCols) dst->maxCol = std::max(dst->maxCol, to.c2);
    dst->touch();
}

// ---- fills ------------------------------------------------------------------------------

// Text holding a number ("第1期", "凭证9") continues its last number in a default fill.
bool splitTrailingNumber(const QString& s, QString* stem, long long* n, int* width, QString* tail) {
    // Scans from the end for the last run of digits. "A12B007" splits into the stem "A12B", the
    // number 7 with width 3 and an empty tail; "第1期" gives "第", 1 and "期".
    int end = int(s.size());
    while (end > 0 && !s[end - 1].isDigit()) --end;
    if (end == 0) return false;
    int i = end;
    while (i > 0 && s[i - 1].isDigit()) --i;
    // Longer runs are refused, which keeps the value well inside a long long even after counting
    // on.
    if (end - i > 15) return false;
    *stem = s.left(i);
    *tail = s.mid(end);
    *width = end - i;
    *n = s.mid(i, end - i).toLongLong();
    return true;
}

} // namespace

// ---- Worksheet --------------------------------------------------------------------------

void Worksheet::unshareFormulas(int si) {
    bool any = false;
    // A negative si means all groups. When nothing matches, the function returns without touching
    // the flags or the engine.
    for (const FormulaRec& f : formulas) if (f.kind == FormulaRec::Shared && (si < 0 || f.si == si)) { any = true; break; }
    if (!any) return;
    // Text and area are copied out, because the pass below appends to formulas and turns master
    // records into plain ones; members visited after their master still find its text here.
    QHash<int, std::pair<QString, Area>> masters;
    for (const FormulaRec& f : formulas) {
        Area a;
        if (f.kind == FormulaRec::Shared && !f.text.isEmpty() && (si < 0 || f.si == si) && parseArea(f.ref, &a))
            masters.insert(f.si, {f.text, a});
    }
    cells.forEachRowMutable([&](int r, Row& row) {
        std::vector<int> orphans;
        for (RowFormulas::Entry& c : row.formulas) {
            FormulaRec& f = formulas[c.slot - 1];
            if (f.kind != FormulaRec::Shared || (si >= 0 && f.si != si)) continue;
            auto it = masters.constFind(f.si);
            // Gathered first and cleared after the loop, since setFormulaOf changes the entries
            // being walked.
            if (it == masters.constEnd()) { orphans.push_back(c.col); continue; }   // orphaned child: its value stays
            if (f.text.isEmpty()) {
                // children may share one record: each gets a record of its own
                FormulaRec own;
                own.text = formula::translateFormula(it->first, Notation::A1, it->second.r1, it->second.c1,
                                                     r - it->second.r1, c.col - it->second.c1);
                // The append may move all records, so f is invalid from here on and the loop goes
                // straight to the next entry.
                formulas.push_back(std::move(own));
                c.slot = std::uint32_t(formulas.size());
                continue;
            }
            // The master keeps its record and text; without the shared marks it is an ordinary
            // formula of its cell.
            f.kind = FormulaRec::Normal;
            f.spelled = false;
            f.si = -1;
            f.ref.clear();
        }
        for (int c : orphans) row.setFormulaOf(c, 0);
    });
    // the children's records are held by no cell now
    for (FormulaRec& f : formulas)
        if (f.kind == FormulaRec::Shared && f.text.isEmpty() && (si < 0 || f.si == si)) { f.kind = FormulaRec::Normal; f.spelled = false; f.si = -1; }
    formulasChanged = true;
    // Slots and records have changed, so the engine has to read the sheet's formulas anew.
    wb_->calc().sheetChanged(this);
}

// The other members of a group derive their formula from the record with the text. When the given
// cell holds that record, the group is dissolved so that none of them depends on this cell any
// longer; any other cell is left alone.
void Worksheet::releaseSharedMaster(int r, int c) {
    const std::uint32_t slot = cells.formulaOf(r, c);
    if (!slot || slot > formulas.size()) return;
    const FormulaRec& f = formulas[slot - 1];
    if (f.kind == FormulaRec::Shared && !f.text.isEmpty()) unshareFormulas(f.si);
}

void Worksheet::insertRows(int at, int count, int copyOrigin) { structural(this, {true, at, count, true}, copyOrigin); }
// The copy origin is read for insertions alone, so deletions pass 0.
void Worksheet::deleteRows(int at, int count) { structural(this, {true, at, count, false}, 0); }
void Worksheet::insertColumns(int at, int count, int copyOrigin) { structural(this, {false, at, count, true}, copyOrigin); }
void Worksheet::deleteColumns(int at, int count) { structural(this, {false, at, count, false}, 0); }

void Worksheet::Calculate() { wb_->calc().recalcSheet(this); }

// ---- Range: structure --------------------------------------------------------------------

void Range::Insert(int shift, int copyOrigin) const {
    Application* app = ws_->application();
    CalcScope scope(ws_->Parent());
    // With cut rows or columns pending, inserting moves them here instead of adding empty ones.
    // The sheet must still be held by the application, since the clipboard keeps a bare pointer.
    if (app->CutCopyMode == xlCut && app->clipboard.cut && app->holdsSheet(app->clipboard.ws)) {
        const Area cut = app->clipboard.area;
        Worksheet* from = app->clipboard.ws;
        if (from != ws_) throw SheetError(QStringLiteral("剪切的单元格只能插入到同一张工作表"));
        const bool rows = wholeRows(cut);
        if (!rows && !wholeColumns(cut)) throw SheetError(QStringLiteral("只能剪切并插入整行或整列：%1").arg(formatArea(cut, false, false)));
        const int first = rows ? cut.r1 : cut.c1, n = rows ? cut.r2 - cut.r1 + 1 : cut.c2 - cut.c1 + 1;
        const int at = rows ? a_.r1 : a_.c1;
        // The cut is used up once its shape and sheet are accepted, even if it then turns out to
        // be a move onto itself. The errors above leave it in place.
        app->clipboard = Application::Clipboard();
        app->CutCopyMode = 0;
        // Any target from the block's first place to the one just behind its end leaves the order
        // as it is.
        if (at >= first && at <= first + n) return;     // onto itself
        // A move is an insertion, a transfer and a deletion. Cutting rows 5..6 and inserting at 2
        // opens 2..3, which pushes the block to 7..8; it moves to 2..3 and 7..8 is deleted. When
        // the block lies before the target, the insertion does not shift it, so src stays first.
        structural(ws_, {rows, at, n, true}, copyOrigin);
        const int src = first >= at ? first + n : first;
        moveBlock(ws_, rows, src, n, at);
        structural(ws_, {rows, src, n, false}, 0);
        return;
    }
    // The entire sheet is both whole rows and whole columns and is handled as rows.
    const bool rows = wholeRows(a_) || (!wholeColumns(a_) && shift != xlShiftToRight);
    if (!wholeRows(a_) && !wholeColumns(a_))
        throw SheetError(QStringLiteral("只能插入整行或整列，区域 %1 不是整行或整列").arg(Address(false, false)));
    std::vector<Area> all{a_};
    all.insert(all.end(), more_.begin(), more_.end());
    // bottom/right first, so that earlier positions stay valid
    std::sort(all.begin(), all.end(), [rows](const Area& x, const Area& y) { return rows ? x.r1 > y.r1 : x.c1 > y.c1; });
    for (const Area& a : all) {
        if (rows) ws_->insertRows(a.r1, a.r2 - a.r1 + 1, copyOrigin);
        else ws_->insertColumns(a.c1, a.c2 - a.c1 + 1, copyOrigin);
    }
}

void Range::Delete(int shift) const {
    CalcScope scope(ws_->Parent());
    const bool rows = wholeRows(a_) || (!wholeColumns(a_) && shift != xlShiftToLeft);
    if (!wholeRows(a_) && !wholeColumns(a_))
        throw SheetError(QStringLiteral("只能删除整行或整列，区域 %1 不是整行或整列").arg(Address(false, false)));
    // merge the spans of all areas, then delete from the last one up
    std::vector<std::pair<int, int>> spans{rows ? std::make_pair(a_.r1, a_.r2) : std::make_pair(a_.c1, a_.c2)};
    for (const Area& m : more_) spans.push_back(rows ? std::make_pair(m.r1, m.r2) : std::make_pair(m.c1, m.c2));
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& s : spans) {
        // Overlapping and touching spans are joined, so that no row or column is deleted twice:
        // 2..3, 4..6 and 9 become 2..6 and 9. Row 9 then goes first, while 2..6 still names the
        // right rows.
        if (!merged.empty() && s.first <= merged.back().second + 1) merged.back().second = std::max(merged.back().second, s.second);
        else merged.push_back(s);
    }
    for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
        if (rows) ws_->deleteRows(it->first, it->second - it->first + 1);
        else ws_->deleteColumns(it->first, it->second - it->first + 1);
    }
}

void Range::Cut() const {
    Application* app = ws_->application();
    // Nothing is moved or copied yet: the clipboard notes the sheet and the range's first area,
    // and the cells are read when they are inserted.
    app->clipboard = Application::Clipboard{ws_, a_, true};
    app->CutCopyMode = xlCut;
}

void Range::Copy() const {
    Application* app = ws_->application();
    // Like Cut, this records a place and not its contents, so a later paste sees the cells as they
    // are at that time.
    app->clipboard = Application::Clipboard{ws_, a_, false};
    app->CutCopyMode = xlCopy;
}

void Range::Copy(const Range& destination) const {
    CalcScope scope(destination.Parent()->Parent());
    Area to = destination.area();
    // A single destination cell is just the top left corner and is widened to the source's size; a
    // larger one is passed on as given, and paste decides how many copies fit.
    if (to.r1 == to.r2 && to.c1 == to.c2) { to.r2 = to.r1 + RowsCount() - 1; to.c2 = to.c1 + ColumnsCount() - 1; }
    ChangeScope change(destination.Parent(), to);
    paste(ws_, a_, destination.Parent(), to, xlPasteAll, xlPasteSpecialOperationNone, false, false);
}

void Range::PasteSpecial(int pasteType, int operation, bool skipBlanks, bool transpose) const {
    Application* app = ws_->application();
    // The sheet may have gone since the copy was made, so it is checked along with the mode before
    // the clipboard's area is used.
    if (app->CutCopyMode == 0 || !app->clipboard.ws || !app->holdsSheet(app->clipboard.ws))
        throw SheetError(QStringLiteral("没有复制的内容，不能选择性粘贴到 %1").arg(Address(false, false)));
    if (app->clipboard.cut) throw SheetError(QStringLiteral("剪切的内容不能选择性粘贴，请改用复制"));
    CalcScope scope(ws_->Parent());
    const Area from = app->clipboard.area;
    Area to = a_;
    const int sr = from.r2 - from.r1 + 1, sc = from.c2 - from.c1 + 1;
    if (to.r1 == to.r2 && to.c1 == to.c2) {
        // The same widening as in Copy, with the sides swapped for a transposed paste and held at
        // the sheet's edge.
        to.r2 = std::min(kMaxRows, to.r1 + (transpose ? sc : sr) - 1);
        to.c2 = std::min(kMaxCols, to.c1 + (transpose ? sr : sc) - 1);
    }
    ChangeScope change(ws_, to);
    paste(app->clipboard.ws, from, ws_, to, pasteType, operation, skipBlanks, transpose);
}

void Range::FillDown() const {
    if (RowsCount() < 2) return;
    CalcScope scope(ws_->Parent());
    ChangeScope change(ws_, a_);
    // The first row is the source and the rows below it are the destination. One row divides any
    // number of rows, so paste tiles it down to the end.
    paste(ws_, {a_.r1, a_.c1, a_.r1, a_.c2}, ws_, {a_.r1 + 1, a_.c1, a_.r2, a_.c2}, xlPasteAll, xlPasteSpecialOperationNone, false, false);
}

void Range::FillRight() const {
    if (ColumnsCount() < 2) return;
    CalcScope scope(ws_->Parent());
    ChangeScope change(ws_, a_);
    // The same as FillDown, with the first column as the source and the columns to its right as
    // the destination.
    paste(ws_, {a_.r1, a_.c1, a_.r2, a_.c1}, ws_, {a_.r1, a_.c1 + 1, a_.r2, a_.c2}, xlPasteAll, xlPasteSpecialOperationNone, false, false);
}

void Range::AutoFill(const Range& destination, int type) const {
    const Area& s = a_;
    const Area& d = destination.area();
    if (destination.Parent() != ws_ || d.r1 > s.r1 || d.c1 > s.c1 || d.r2 < s.r2 || d.c2 < s.c2)
        throw SheetError(QStringLiteral("自动填充的目标区域 %1 必须包含源区域 %2").arg(destination.Address(false, false), Address(false, false)));
    // Equal columns mean a fill up or down. When both areas are the same, this is true as well and
    // there is nothing to fill on either side.
    const bool vertical = d.c1 == s.c1 && d.c2 == s.c2;
    const bool oneWay = vertical ? (d.r1 == s.r1 || d.r2 == s.r2) : (d.r1 == s.r1 && d.r2 == s.r2 && (d.c1 == s.c1 || d.c2 == s.c2));
    if (!oneWay)
        throw SheetError(QStringLiteral("自动填充只能从源区域 %1 沿一个方向延伸到 %2").arg(Address(false, false), destination.Address(false, false)));
    CalcScope scope(ws_->Parent());
    ws_->checkWritable(d, false);
    ChangeScope change(ws_, d);
    const int len = vertical ? s.r2 - s.r1 + 1 : s.c2 - s.c1 + 1;
    // At most one of before and after is above zero, because the fill was just checked to extend
    // one side only.
    const int before = vertical ? s.r1 - d.r1 : s.c1 - d.c1;
    const int after = vertical ? d.r2 - s.r2 : d.c2 - s.c2;
    const int lanes = vertical ? s.c2 - s.c1 + 1 : s.r2 - s.r1 + 1;
    const bool values = type != xlFillFormats;
    const bool formats = type != xlFillValues;
    CalcEngine& calc = ws_->Parent()->calc();
    // A lane is one column of a vertical fill or one row of a horizontal one. Each is judged by
    // itself, so a number series can run beside copied text.
    for (int lane = 0; lane < lanes; ++lane) {
        auto at = [&](int k) { return vertical ? std::make_pair(s.r1 + k, s.c1 + lane) : std::make_pair(s.r1 + lane, s.c1 + k); };
        // the source cells of this lane
        std::vector<const Cell*> src(static_cast<std::size_t>(len), nullptr);
        std::vector<CellValue> val(static_cast<std::size_t>(len));
        std::vector<QString> text(static_cast<std::size_t>(len));
        std::vector<std::uint32_t> style(static_cast<std::size_t>(len));
        bool allNumbers = true;
        for (int k = 0; k < len; ++k) {
            const auto [r, c] = at(k);
            const Cell* cell = ws_->cells.cell(r, c);
            src[std::size_t(k)] = cell;
            style[std::size_t(k)] = ws_->styleAt(r, c);
            if (cell && ws_->cells.formulaOf(r, c)) text[std::size_t(k)] = ws_->formulaText(r, c);
            if (cell) val[std::size_t(k)] = ws_->valueOf(*cell);
            // One formula, text or empty cell in the lane is enough to rule out a number series
            // for it.
            if (!text[std::size_t(k)].isEmpty() || !val[std::size_t(k)].isNumber()) allNumbers = false;
        }
        // a default fill continues numbers: a step from two or more, one day for a single date
        const bool series = type == xlFillSeries || type == xlFillDefault;
        double step = 0;
        bool numberSeries = false;
        if (series && allNumbers && len >= 2) {
            // The step comes from the first and last value alone: 2, 5, 6 gives 2, and the next
            // value is 2 + 2 * 3 = 8.
            step = (val[std::size_t(len - 1)].asNumber() - val[0].asNumber()) / (len - 1);
            numberSeries = true;
        } else if (series && allNumbers && len == 1 && (type == xlFillSeries || ws_->styles().isDateStyle(style[0]))) {
            step = 1;
            numberSeries = true;
        }
        // the copies of a formula filled down a column are held as one group; each copy's text
        // is made when it is written (the source read once), not all of them first
        FilledColumn column(ws_);
        QString t;
        auto write = [&](int offset, int k, int m) {
            // offset: position relative to the source start; k: source index; m: repetition (1-based, negative before)
            const int r = vertical ? s.r1 + offset : s.r1 + lane;
            const int c = vertical ? s.c1 + lane : s.c1 + offset;
            if (formats) {
                Cell& cell = ws_->cells.obtainCell(r, c);
                cell.style = style[std::size_t(k)];
            }
            if (!values) return;
            const QString& f = text[std::size_t(k)];
            if (!f.isEmpty()) {
                const auto [sr, sc] = at(k);
                t = formula::translateFormula(f, Notation::A1, sr, sc, r - sr, c - sc);
                if (vertical && m > 0) {
                    // A true result ends the work for this copy. Otherwise the code goes on to the
                    // seeding below, which reads the slot of the cell at r, c.
                    if (column.put(r, c, t)) return;
                } else {
                    ws_->setFormulaCell(r, c, t);
                }
                if (m > 0) {
                    // every copy of one source formula has the same parsed form
                    if (auto pf = calc.sharedFormulaAt(ws_, sr, sc)) calc.seed(ws_, ws_->cells.formulaOf(r, c) - 1, r, c, t, pf);
                }
                return;
            }
            const CellValue& v = val[std::size_t(k)];
            if (v.isEmpty()) { ws_->clearCell(r, c); return; }
            // Computed from the first value rather than by adding to the previous one, so rounding
            // does not pile up. Source 1, 3 gives 5 at offset 2 and -1 at offset -1.
            if (numberSeries) { ws_->setCell(r, c, CellValue::number(val[0].asNumber() + step * offset)); return; }
            if (series && type == xlFillDefault && v.isText() && len == 1) {
                QString stem, tail; long long n = 0; int width = 0;
                if (splitTrailingNumber(v.asText(), &stem, &n, &width, &tail)) {
                    // The repetition is added to the number, which stops at 0 when filling
                    // upwards. Zeros are padded to the old width, so "009" goes on as "010", while
                    // "9" simply grows to "10".
                    const long long next = std::max(0LL, n + m);
                    ws_->setCell(r, c, CellValue::text(stem + QString::number(next).rightJustified(width, '0') + tail));
                    return;
                }
            }
            ws_->setCell(r, c, v);
        };
        for (int j = 1; j <= after; ++j) {
            // The source repeats in order below or to the right: with two source cells, j = 1, 2,
            // 3 takes index 0, 1, 0 and repetition 1, 1, 2.
            const int k = (j - 1) % len;
            const int m = (j - 1) / len + 1;
            write(len - 1 + j, k, m);
        }
        for (int j = 1; j <= before; ++j) {
            // Going up or left, the source is walked from its end, so the nearest new cell repeats
            // the last source cell: with two source cells, j = 1, 2, 3 takes index 1, 0, 1 and
            // repetition -1, -1, -2.
            const int k = len - 1 - (j - 1) % len;
            const int m = -((j - 1) / len + 1);
            write(-j, k, m);
        }
    }
    if (formats) {
        ws_->maxCol = std::max(ws_->maxCol, d.c2);
        ws_->touch();
    }
    // a long filled-down column that reads only what lies above it needs no graph to be
    // calculated (the check reads the sheet's formulas: a short fill is left to the graph)
    constexpr int kLongFill = 4096;
    // Run after all lanes are written. Fills upwards or sideways do not qualify, however long they
    // are.
    if (values && vertical && after >= kLongFill) ws_->Parent()->calc().calculateInOrder(ws_, d);
}

} // namespace sheet
