#pragma once
// Row outline groups of a sheet: finding the group around a row and collapsing or
// expanding it as the outline buttons of a spreadsheet do. Computing code only.

#include "platform/sheet/model.h"

#include <optional>

namespace sheetwindow {

struct OutlineGroup {
    int first = 0, last = 0;   // the grouped rows
    int level = 0;             // outline level of the group
    int summaryRow = 0;        // the row that carries the collapse mark (0 when outside the sheet)
};

// The group of rows at `level` (or the row's own level when 0) that contains `row`;
// also when `row` is the group's summary row. Empty when the row is in no group.
std::optional<OutlineGroup> groupAt(const sheet::Worksheet* ws, int row, int level = 0);

// Hides the group's rows (collapse) or shows them again (expand). Nested groups that are
// collapsed stay collapsed when their parent is expanded.
void setGroupCollapsed(sheet::Worksheet* ws, const OutlineGroup& g, bool collapsed);

// The deepest outline level used by the sheet's rows.
int maxRowOutlineLevel(const sheet::Worksheet* ws);

} // namespace sheetwindow
