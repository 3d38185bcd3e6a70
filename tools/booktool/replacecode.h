#pragma once
// booktool's account-code replacement of 凭证表.
//   booktool replace-code FILE OLD NEW OUT
// Opens the account set FILE, runs 开始替换 of the code-replacement window with OLD and NEW
// typed, prints the number of lines replaced on stdout and every message on stderr, and saves
// OUT. Exit status: 0 saved, 1 refused or failed (no OUT), 2 bad arguments.

#include <QStringList>

namespace booktool {

// args[0] is the command.
int replaceCodeCommand(const QStringList& args);

} // namespace booktool
