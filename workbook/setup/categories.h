#pragma once
// The account-category refresh: every account code that 凭证表 uses but 科目设置表 lacks is
// added to the chart with its missing ancestors, in code order, with level, name, category
// and balance direction.

#include "accounting/codestructure.h"

#include <QString>
#include <optional>

namespace sheet {
class Workbook;
}

namespace setup {

// What came of a refresh: a code twice in the chart stops it before anything is written
// (`stop`, its message); else `done` is the closing message ("更新完成!" and a note naming
// the voucher rows without a date).
struct CategoryRefresh {
    std::optional<QString> stop;
    QString done;
};

// Refreshes the chart of `wb`, kept under `accountingSystem` (workbook code): a first-level
// account added takes its category and side from the system's preset chart when that holds
// its code under the same name, else from its code and name. The code structure is read into `structure` once the chart's
// codes are known (also when the read stops half-way). From the voucher phase on, a failure
// is thrown (sheet::SheetError); rows added so far stay. Alerts and events of the workbook's
// application are off while it runs.
CategoryRefresh refreshCategories(sheet::Workbook& wb, std::optional<accounting::CodeStructure>& structure, int accountingSystem);

} // namespace setup
