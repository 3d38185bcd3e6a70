#pragma once
// Formats set over again without changing a sheet: while a LookEdits is open on a sheet, the
// fills, borders and number formats set there (and formats cleared) mark the sheet changed
// only if, when it closes, some column, row or cell shows another look than when it opened. A
// repair that sets every look a sheet already has leaves the sheet's part to be copied as
// stored on the next save. Values, formulas and structure changed meanwhile mark it as ever.
// Nested ones leave the judgement to the outermost.

#include "platform/sheet/address.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace sheet {

class Worksheet;
struct XfSpec;

class LookEdits {
public:
    explicit LookEdits(Worksheet& ws);
    ~LookEdits();
    LookEdits(const LookEdits&) = delete;
    LookEdits& operator=(const LookEdits&) = delete;
private:
    Worksheet& ws_;
    bool outermost_;
    bool dirty_ = false, colsDirty_ = false;
    std::array<std::uint64_t, 2> looks_{};
};

// A change of looks only (the model's format edits end with it): the sheet marked changed,
// or while a LookEdits is open on it, counted for the views and judged when it closes.
void touchLooks(Worksheet& ws);

// Whether deleting rows first..last of the sheet would take away nothing but their looks: they
// hold no value, formula or row format beyond a style, nothing stands below them, and no
// formula, name, merge, conditional format, hyperlink, comment, shape, page break, filter,
// pane or table reaches them or lies below them, nor the selection unless the delete leaves it
// (a single cell among them). The table `keptTable` (an index into the sheet's tables, -1 for
// none) is left out: the caller sets its size afterwards.
bool rowsHoldOnlyLooks(Worksheet& ws, int first, int last, int keptTable = -1);

// Look edits of one sheet gathered while it is open and made together when it closes (or when
// something reads a look they reach): the same cell formats are added to the styles in the
// same order, the same cells made and the same looks given as if each edit had been made in
// turn, with one pass over the cells for all of them. Edits of one area that is not whole rows
// are gathered; any other edit makes the gathered ones first.
class LookSeries {
public:
    explicit LookSeries(Worksheet& ws);
    ~LookSeries();
    // Makes the gathered edits now (the destructor does it too, but cannot report a failure).
    void finish();
    LookSeries(const LookSeries&) = delete;
    LookSeries& operator=(const LookSeries&) = delete;
private:
    Worksheet& ws_;
    bool outermost_;
};

// Range::editXf's own edit of the areas, one after the other.
void applyXfEdit(Worksheet& ws, const std::vector<Area>& areas, const std::function<void(XfSpec&)>& f);

// For Range::editXf of one area: gathered when a LookSeries is open on the sheet and the
// function holds its own data (`deferrable`), else made at once (after the gathered ones), in
// one pass when it is large; false leaves the edit to the caller.
bool editLooks(Worksheet& ws, const Area& a, const std::function<void(XfSpec&)>& f, bool deferrable);

// Before looks within `a` are read: the gathered edits that reach it are made.
void settleLooks(Worksheet& ws, const Area& a);

} // namespace sheet
