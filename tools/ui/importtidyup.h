#pragma once
// The commands the import runs over the new account set after writing 凭证表, in their order:
// the voucher table's format repair, the category refresh, the report lines, the account-name
// refresh of every voucher row, the chart's format repair. Each is the command's own handler
// on the program state; while the import runs they ask nothing and report only faults.

#include "import/run.h"

#include <vector>

namespace app {

std::vector<import::TidyCommand> importTidyUp();

} // namespace app
