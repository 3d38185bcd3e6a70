#pragma once
// booktool to-database: the conversion window's start button on an account-set workbook.
//   booktool to-database FILE OUT
// Copies the workbook into the new database account set OUT (the name rules apply to OUT's
// name without ".mdb"; an existing OUT is refused and left alone) and prints each table's
// record count. The workbook is never written. Exit status: 0 done, 1 refused or failed (the
// message on stderr, no OUT), 2 bad arguments.

#include <QStringList>

namespace booktool {

// args[0] is "to-database".
int toDatabaseCommand(const QStringList& args);

} // namespace booktool
