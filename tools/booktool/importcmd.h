#pragma once
// booktool's import commands.
//   booktool import-columns FILE journal|staged-balance
// Recognises the columns of 序时账导入用 or 余额表导入用 of the account set FILE as 测试 and the
// import do; prints every field the recogniser sets (name, a Tab, the value), then its messages,
// one a line. Exit status: 0 recognised, 1 after a message or a failure, 2 bad arguments.

#include <QStringList>

namespace booktool {

bool isImportCommand(const QString& cmd);
// args[0] is the command.
int importCommand(const QStringList& args);

} // namespace booktool
