#pragma once
// dbtool ledger FILE ACCOUNT FORMAT TYPE YEARS OUT.xlsx [--item CODE]: the ledger the ledger
// pages build, saved as sheet 明细账 (FORMAT 1, 三栏式; TYPE 明细账 or 总账) or 数量金额明细账
// (FORMAT 2, TYPE 明细账) of a new workbook. YEARS is all (the first to the last voucher year),
// 2024 or 2023-2024; --item picks the item as the item picker would, its leaf flag with it.
// On top the account caption (and the unit), then the grid's header and rows without the row
// numbers, texts as shown, amounts as numbers in #,##0.00. A refusal prints its message,
// exits 1 and writes nothing.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; the exit code, or -1 when it is not `ledger`.
int ledgerCommand(const QStringList& args);

} // namespace dbtool
