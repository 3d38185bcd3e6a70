#pragma once
// booktool check: the data-check steps of the data-check window on an account-set file.
//   booktool check FILE OUT [--steps a,b] [--answer-no]
// Without --steps the one-click chain runs; with it the named steps run one after the other
// as their buttons run them (chart-repair 格式修复1, chart 数据检查1, and the others of the
// window as far as this build has them). Every finding prompt is answered Yes (--answer-no:
// No), every message OK; each message is printed on one line, the step's name first. The
// workbook with its marks and repairs is saved to OUT when every step did its work; a step
// that could not (a sheet hidden or missing, a failure) stops the command and nothing is
// written, the chain's last message saying which steps did not run.
// Exit status: 0 no findings, 3 findings (completion messages are none), 1 a failure,
// 2 bad arguments.

#include <QStringList>

namespace booktool {

// args[0] is "check".
int checkCommand(const QStringList& args);

} // namespace booktool
