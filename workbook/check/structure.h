#pragma once
// The account-code structure as the workbook itself stores it (账套基础信息表 C65, empty =
// "422222"), for the chart's steps: the program-wide tables may not have been loaded for this
// workbook yet, and loading them would write the chart's header.

#include "accounting/codestructure.h"

namespace sheet {
class Workbook;
}

namespace check {

// The tables of the structure's leading levels of 1-9 digits (a level of another character
// ends it, as the loader does).
accounting::CodeStructureTables storedCodeStructure(sheet::Workbook& wb);

} // namespace check
