/*
 * Writes formulas down columns so that a cell whose formula is the one above it moved one row
 * shares a record with its run. put() extends the run of its column or starts a new one, and end()
 * either keeps the group with its true range or gives the cells records of their own again;
 * close(), which the destructor also calls, does this for the runs still open. Record numbers are
 * one more than the index in the sheet's formula table, 0 meaning none.
 */
#include "platform/sheet/filledcolumn.h"

#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"

#include <algorithm>

namespace sheet {

bool FilledColumn::put(int r, int c, const QString& text) {
    auto it = std::find_if(runs_.begin(), runs_.end(), [&](const Run& x) { return x.col == c; });
    Run* run = it == runs_.end() ? nullptr : &*it;
    std::vector<FormulaRec>& table = ws_->formulas;
    // The cell above must still hold the run's record, since something else may have been written
    // there meanwhile; otherwise the run ends and a new one starts here.
    if (run && run->last == r - 1 && run->head && run->head <= table.size() &&
        ws_->cells.formulaOf(run->last, c) == (run->child ? run->child : run->head) &&
        formula::isRowShiftedCopy(run->lastText, text, 1)) {
        if (!run->child) {
            if (nextSi_ < 0) {
                nextSi_ = 0;
                for (const FormulaRec& f : table) if (f.kind == FormulaRec::Shared) nextSi_ = std::max(nextSi_, f.si + 1);
            }
            FormulaRec& head = table[run->head - 1];
            head.kind = FormulaRec::Shared;
            head.spelled = true;
            head.si = nextSi_++;
            // Covers the first cell only for now; end() writes the full range once the last row is
            // known.
            head.ref = formatArea(Area{run->first, c, run->first, c}, false, false);
            FormulaRec child;
            child.kind = FormulaRec::Shared;
            child.spelled = true;
            child.si = head.si;
            table.push_back(std::move(child));
            run->child = std::uint32_t(table.size());
        }
        ws_->setFormulaCell(r, c, text, run->child);
        run->last = r;
        run->lastText = text;
        return true;
    }
    if (run) end(*run);
    ws_->setFormulaCell(r, c, text);
    const std::uint32_t own = ws_->cells.formulaOf(r, c);
    if (!run) run = &runs_.emplace_back();
    *run = Run{c, r, r, own, 0, text};
    return false;
}

void FilledColumn::close() {
    for (Run& run : runs_) end(run);
    runs_.clear();
}

void FilledColumn::end(Run& run) {
    if (!run.child) return;
    std::vector<FormulaRec>& table = ws_->formulas;
    const std::uint32_t child = run.child;
    run.child = 0;
    if (run.head > table.size() || table[run.head - 1].kind != FormulaRec::Shared) return;
    if (run.last - run.first + 1 >= kMinSharedRun) {
        table[run.head - 1].ref = formatArea(Area{run.first, run.col, run.last, run.col}, false, false);
        return;
    }
    // a short run: each cell its own text, the first cell's record a plain one again
    const QString master = table[run.head - 1].text;
    for (int r = run.first + 1; r <= run.last; ++r) {
        // A cell that was given another record since keeps it.
        if (ws_->cells.formulaOf(r, run.col) != child) continue;
        FormulaRec own;
        own.text = formula::translateFormula(master, formula::Notation::A1, run.first, run.col, r - run.first, 0);
        table.push_back(std::move(own));
        ws_->cells.setFormulaOf(r, run.col, std::uint32_t(table.size()));
    }
    // Looked up only now, because the push_back calls above may move the table and leave an
    // earlier reference dangling.
    FormulaRec& head = table[run.head - 1];
    head.kind = FormulaRec::Normal;
    head.spelled = false;
    head.si = -1;
    head.ref.clear();
    // the shared record is held by no cell now
    FormulaRec& gone = table[child - 1];
    gone.kind = FormulaRec::Normal;
    gone.spelled = false;
    gone.si = -1;
}

} // namespace sheet
