#pragma once
// booktool's import commands.
//   booktool import-columns FILE journal|staged-balance
// Recognises the columns of 序时账导入用 or 余额表导入用 of the account set FILE as 测试 and the
// import do; prints every field the recogniser sets (name, a Tab, the value), then its messages,
// one a line. Exit status: 0 recognised, 1 after a message or a failure, 2 bad arguments.
//   booktool import FILE OUT [--stop-at-pause] [--seed N]
// 开始导入 on the account set FILE, every question answered 是 (with --stop-at-pause the
// pause for auxiliary-detail marks is answered 否); the steps' messages go to stderr. Saves OUT
// and prints each account written (code, Tab, name, Tab, level). --seed fixes the draws of
// new journal codes. A stop writes no OUT and exits 1. When the imported balances differ from
// those the balance table states, OUT is written all the same, for the user to look, and the
// exit status is 3 (as booktool check's findings).

#include <QStringList>

namespace booktool {

// args[0] is the command.
int importCommand(const QStringList& args);

} // namespace booktool
