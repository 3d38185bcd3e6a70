#pragma once
// Bulk moves of cells, written against CellStore's public interface only.

#include "platform/sheet/cellstore.h"

namespace sheet {

// Rows at and after `at` move down by `count`; rows pushed past the last row are lost.
void shiftRowsDown(CellStore& cs, int at, int count, int maxRows);
// Rows at..at+count-1 are removed and the rows below move up.
void removeRows(CellStore& cs, int at, int count);
// In every row, cells at and after column `at` move right by `count` (lost past maxCols).
void shiftColumnsRight(CellStore& cs, int at, int count, int maxCols);
// In every row, the cells of columns at..at+count-1 are removed and the cells right of them move left.
void removeColumns(CellStore& cs, int at, int count);

} // namespace sheet
