#pragma once
// dbtool to-workbook: a database account set copied into a new workbook account set.
//   dbtool to-workbook FILE OUT
// The conversion of 复制账套到Excel文件 with OUT as the new file, saved; prints the rows
// written per sheet. A refusal or a failure prints its message to stderr, exits 1 and leaves
// no file.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; returns the exit code, -1 when the command is another's.
int toWorkbookCommand(const QStringList& args);

} // namespace dbtool
