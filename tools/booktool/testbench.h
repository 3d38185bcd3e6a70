#pragma once
// The test bench's copies and block read-back from the command line.
//   booktool test-bench-import FILE KIND OUT
// Creates the test database OUT (KIND 01 or 02: the older layout; 03: the current one, refused
// for systems 10 and up) and copies workbook FILE into it (01: 凭证表 alone; 02: the five
// tables; 03: the five tables with the derived fields), printing every notice, one a line.
//   booktool test-bench-getrows FILE DB OUT
// Reads 凭证表 of DB back into sheets "15" and "16" of FILE (added where missing), prints the
// notices and saves the workbook to OUT.
// Exit status: 0 done, 1 refused or failed (the message on stderr), 2 bad arguments.

#include <QStringList>

namespace booktool {

// args[0] is the command's name.
int testBenchImportCommand(const QStringList& args);
int testBenchGetRowsCommand(const QStringList& args);

} // namespace booktool
