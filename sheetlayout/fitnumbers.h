#pragma once
// The numbers of a sheet the program writes, printed whole: shrink to fit on every cell that
// holds a number (a value or a formula's), so that an amount wider than its column shows in a
// smaller font instead of ####, on screen, on paper and in other spreadsheet programs.

#include "platform/sheet/model.h"

namespace layout {

// Shrink to fit on every cell of the range, wrapping off (a wrapped cell does not shrink, and a
// number never wraps).
void shrinkToFit(const sheet::Range& cells);
// The same on the number cells of `area`; the other cells keep their looks.
void fitNumbers(sheet::Worksheet& ws, const sheet::Area& area);
// The same over the sheet's used range.
void fitNumbers(sheet::Worksheet& ws);

} // namespace layout
