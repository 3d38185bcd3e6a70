#pragma once
// Recalculation of a workbook's formula cells. The engine keeps one parsed formula per distinct
// R1C1 form, a dependency graph between formula cells (brought up to date where cells changed:
// a sheet whose cells moved is read again, the rest stays; a long column that reads only its
// own sheet is read when a change reaches it) and a set of changed cells. With
// automatic calculation every model operation ends by recalculating what depends on the cells
// it changed; Calculate recalculates everything. Formula values are stored in the cells as
// their cached values.

#include "platform/sheet/address.h"
#include "platform/sheet/formula/formula.h"

#include <memory>
#include <vector>

namespace sheet {

class Workbook;
class Worksheet;

class CalcEngine {
public:
    explicit CalcEngine(Workbook& wb);
    ~CalcEngine();

    // A value or formula in the area changed.
    void markDirty(const Worksheet* ws, const Area& a);
    void markDirty(const Worksheet* ws, int r, int c) { markDirty(ws, Area{r, c, r, c}); }
    // The whole graph is stale (cells moved in ways the engine is not told of).
    void invalidate();
    // The formula cells of the sheet moved or were replaced wholesale: its nodes are read again
    // at the next recalculation (values are not marked dirty by this).
    void sheetChanged(const Worksheet* ws);
    // The sheet left the workbook: its nodes go.
    void sheetRemoved(const Worksheet* ws);
    // Defined names were added, removed or changed: the formulas that read names are read again.
    void namesChanged();
    // The formulas in the area changed in a way their cells do not show (a sheet they name was
    // renamed or appeared): read again and recalculated with what depends on them.
    void refresh(const Worksheet* ws, const Area& a);
    void refresh(const Worksheet* ws, CellRef p) { refresh(ws, Area{p.row, p.col, p.row, p.col}); }
    // A formula text was written into (r, c) of the sheet, for the index of sheet references.
    void formulaWritten(const Worksheet* ws, int r, int c, const QString& text);
    // The formula cells of `ws` that may name the sheet `sheetName` (case-insensitive): every
    // one that does, perhaps some that no longer do.
    std::vector<CellRef> formulasNaming(const Worksheet* ws, const QString& sheetName);
    // A formula was written or removed since the last recalculation.
    void formulaChanged();
    // Everything needs recalculating (after rows or columns moved).
    void markAll();

    // The formulas just written into `a` of `ws` (the outermost operation, nothing else waiting
    // to be recalculated) calculated cell by cell in row order, when each reads only cells
    // without formulas and the area's cells before it, and no formula of the sheet outside the
    // area reads the area: a long filled-down column gets its values without nodes, and its
    // sheet gets them when a write reaches its formulas, as after opening. What reads the area
    // from other sheets is recalculated when the operation ends. False when that cannot be
    // shown: the area's marks stand and it is recalculated as ever.
    bool calculateInOrder(const Worksheet* ws, const Area& a);

    // Recalculates the formula cells that depend on the dirty cells (and dirty formula cells).
    void recalcDirty();
    // Recalculates every formula cell of the workbook.
    void recalcAll();
    // Recalculates every formula cell of the sheet and what depends on them, after whatever
    // else waits to be recalculated; the other sheets' formulas are not gone through.
    void recalcSheet(const Worksheet* ws);
    bool hasDirty() const;
    // Formula cells that have a node in the dependency graph now (for tests and benchmarks).
    std::size_t nodeCount() const;

    // The parsed formula of a formula cell, nullptr when the cell holds none (or an orphaned
    // shared child, or a data table).
    const formula::Formula* formulaAt(const Worksheet* ws, int r, int c);
    std::shared_ptr<const formula::Formula> sharedFormulaAt(const Worksheet* ws, int r, int c);
    // Tells the engine that the formula record `slot` (0-based) at (r, c) with this text has the
    // given parsed form, so that a filled-down formula is not parsed again cell by cell.
    void seed(const Worksheet* ws, std::size_t slot, int r, int c, const QString& text,
              std::shared_ptr<const formula::Formula> f);

    // Nesting of model operations; the outermost one triggers the automatic recalculation.
    int depth = 0;
    // Set while a block write marks its whole area at once: single-cell marks are skipped.
    bool blockMarked = false;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Opens a model operation: writes inside it only collect dirty cells; when the outermost scope
// closes and calculation is automatic, the dependents are recalculated once.
class CalcScope {
public:
    explicit CalcScope(Workbook* wb);
    ~CalcScope();
    CalcScope(const CalcScope&) = delete;
    CalcScope& operator=(const CalcScope&) = delete;
private:
    Workbook* wb_;
};

// Recalculates every formula of the workbook, whatever the calculation mode (for a workbook
// that was written without cached values).
void recalculateAll(Workbook& wb);

// Calculates the formula cells that hold no value (read from a file that left calculation to
// its reader) and the formula cells that depend on them, whatever the calculation mode.
void calculateUncached(Workbook& wb);

} // namespace sheet
