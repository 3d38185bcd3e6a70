#pragma once
// The account-code structure of a workbook account set: 账套基础信息表 C65 (empty = "422222")
// read into its tables, and the header A2 of 科目设置表 that shows it.

#include "accounting/codestructure.h"

namespace sheet {
class Workbook;
}

namespace layout {

// Reads the structure of `wb` into `out` and writes the chart header. A structure holding a 0
// or a character that is not a digit keeps the tables of the levels before it and throws
// sheet::SheetError (A2 then stays as it was); a missing settings sheet or chart sheet throws
// as well. `out` then holds what was read up to the throw.
void readCodeStructure(sheet::Workbook& wb, accounting::CodeStructure& out);

} // namespace layout
