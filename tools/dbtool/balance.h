#pragma once
// dbtool balance: 导出 of the database format's 科目余额表, saved.
//   dbtool balance FILE YEAR MONTH OUT.xlsx [--no-items] [--cross-year] [--keep-empty]
// The export of the page for that period, item rows as after 刷新 unless --no-items, the
// cumulative columns from the first voucher with --cross-year, rows without figures kept with
// --keep-empty. A stop prints its message, exits 1 and writes nothing.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; returns the exit code.
int balanceCommand(const QStringList& args);

} // namespace dbtool
