#pragma once
// The commands the import runs over the new account set after writing 凭证表, in their order:
// the voucher table's format repair, the category refresh, the report lines, the account-name
// refresh of every voucher row, the chart's format repair. Each runs on the workbook and the
// values of the request it is given, asks nothing and reports only faults, through the run's
// messages; the import's handler writes back into the program state what the run left.

#include "import/run.h"

#include <vector>

namespace import {

std::vector<TidyCommand> importTidyUp();

} // namespace import
