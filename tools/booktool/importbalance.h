#pragma once
// The balance-table import and the export layouts from the command line.
//   booktool import-balance FILE SHEET CODE NAME FIRST LAST OUT
//                           [--debit C --credit C | --direction C --balance C]
//       刷新 on SHEET, the boxes and the option from the arguments (no flags: no option), 是
//       to the question; OUT saved; the account count and the code structure printed. A
//       refusal prints its message and exits 1 without OUT.
//   booktool export-layout FILE YEAR MONTH LAYOUT OUT [--into BOOK --sheet NAME]
//                          [--dotted [--wide]] [--zeros]
//       the month's balance table of FILE (a workbook or an .mdb account set) in the layout
//       of another program (B1-B7), or its journal from that month (J1-J5), saved as OUT;
//       with --into as the sheet NAME added to BOOK, saved as OUT (BOOK itself is never
//       written). --dotted puts a "." between the code's levels (B5 always has it), --wide
//       gives every level below the first three digits (1002.001), --zeros writes zero
//       amounts as 0.

#include <QStringList>

namespace booktool {

int importBalanceCommand(const QStringList& args);
int exportLayoutCommand(const QStringList& args);

} // namespace booktool
