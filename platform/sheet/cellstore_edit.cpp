/*
 * Moves whole rows or columns of a CellStore by rewriting it in place. Rows are moved out of their
 * slot, the slot is reset, and the row is put down at its new number. Column moves renumber the
 * cells inside a row and remap its formula slots by the same rule, since the two lists are kept
 * apart and must agree on columns.
 */
#include "platform/sheet/cellstore_edit.h"

#include <algorithm>
#include <utility>

namespace sheet {

void shiftRowsDown(CellStore& cs, int at, int count, int maxRows) {
    if (count <= 0) return;
    // Runs from the bottom up so that a row's target is already vacated: with at 3 and count 2,
    // row 5 goes to 7 before row 3 goes to 5.
    for (int r = cs.maxRow(); r >= at; --r) {
        Row* src = cs.row(r);
        if (!src) continue;
        if (!src->present && src->isBare()) continue;
        Row moved = std::move(*src);
        *src = Row();
        if (r + count <= maxRows) cs.obtainRow(r + count) = std::move(moved);
    }
}

void removeRows(CellStore& cs, int at, int count) {
    if (count <= 0) return;
    const int last = cs.maxRow();
    // Runs from the top down: with at 3, count 2 and last row 6, rows 5 and 6 land in 3 and 4,
    // then 5 and 6 find no source and are reset.
    for (int r = at; r <= last; ++r) {
        Row* dst = cs.row(r);
        Row* src = r + count <= last ? cs.row(r + count) : nullptr;
        if (src) {
            Row moved = std::move(*src);
            *src = Row();
            cs.obtainRow(r) = std::move(moved);
        } else if (dst) {
            *dst = Row();
        }
    }
    cs.dropEmptyTail();
}

void shiftColumnsRight(CellStore& cs, int at, int count, int maxCols) {
    if (count <= 0) return;
    cs.forEachRowMutable([&](int, Row& row) {
        auto& v = row.cells;
        // The clamp to maxCols + 1 marks a cell as lost: with maxCols 100, column 99 moved by 5
        // becomes 101 and is erased below.
        for (Cell& c : v)
            if (c.col >= at) c.col = static_cast<std::uint16_t>(std::min(c.col + count, maxCols + 1));
        v.erase(std::remove_if(v.begin(), v.end(), [&](const Cell& c) { return c.col > maxCols; }), v.end());
        row.formulas.remap([&](int c) { return c < at ? c : (c + count <= maxCols ? c + count : 0); });
    });
}

void removeColumns(CellStore& cs, int at, int count) {
    if (count <= 0) return;
    const int end = at + count - 1;
    cs.forEachRowMutable([&](int, Row& row) {
        auto& v = row.cells;
        // Erasing comes before renumbering, as cells moved left into at..end would otherwise be
        // erased too.
        v.erase(std::remove_if(v.begin(), v.end(), [&](const Cell& c) { return c.col >= at && c.col <= end; }), v.end());
        for (Cell& c : v)
            if (c.col > end) c.col = static_cast<std::uint16_t>(c.col - count);
        row.formulas.remap([&](int c) { return c < at ? c : (c > end ? c - count : 0); });
    });
}

} // namespace sheet
