#pragma once
// What the setup commands share: the account set's sheets, found or refused
// with a message; writing back only what a command changed (a column of values compared with
// what was read, the changed cells written in runs of neighbouring rows, so that formulas and
// values the command did not change stay as they are); the refusal of protected rows.

#include "platform/sheet/model.h"

#include <vector>

namespace setup {

// The sheet of that name; ui::CommandStop naming it when the workbook lacks it.
sheet::Worksheet& requiredSheet(sheet::Workbook& wb, const QString& name);

// One column of a sheet from firstRow down: the values read and the values wanted.
struct ColumnEdit {
    int column = 0;
    std::vector<sheet::CellValue> before;
    std::vector<sheet::CellValue> after;
};

// Writes the cells of each edit whose wanted value differs from the one read, one block per
// run of neighbouring changed rows. Returns the number of cells written.
int writeChanged(sheet::Worksheet& ws, int firstRow, const std::vector<ColumnEdit>& edits);
int writeChanged(sheet::Worksheet& ws, int firstRow, const ColumnEdit& edit);

// The level or leading number of a cell as VB's Val reads it: a number as it is, a text by
// its leading digits, anything else 0.
double leadingNumber(const sheet::CellValue& v);

} // namespace setup

namespace setup {

// Stops (ui::CommandStop, nothing written) when a command would write into rows of 凭证表 that
// the protection window locked: C24 = 1 and a target row within rows 1 to C26. When the sheet
// is protected otherwise, a locked target cell in `column` stops the command too. `rows` are
// the sheet rows the command would write, ascending; `what` names the command.
void refuseLockedVoucherRows(sheet::Workbook& wb, const std::vector<int>& rows, int column, const QString& what);

} // namespace setup
