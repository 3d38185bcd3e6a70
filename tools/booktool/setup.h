#pragma once
// booktool's account-set setup commands: each runs as its button does (messages printed, a
// question answered Yes) and saves the workbook to OUT, the last positional argument.
//   init FILE SYSTEM OUT                     blank account set of SYSTEM (0, 10, 20, 30)
//   protect FILE OUT (--period YEAR MONTH | --row N) [--password NNNN]
//   unprotect FILE OUT [--password NNNN]
//   renumber FILE FIRST LAST N OUT [--no-folders]
//                                            rows FIRST..LAST as the selection, folders under
//                                            FILE's 附件扫描 (left alone with --no-folders)
//   report-lines FILE OUT, mark-used FILE OUT
//   refresh-names FILE OUT [--rows FIRST LAST]  (all voucher rows by default)
// A command that stops saves nothing and exits 1.

#include <QStringList>

namespace booktool {

// args[0] is the command name.
int setupCommand(const QStringList& args);

} // namespace booktool
