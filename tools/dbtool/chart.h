#pragma once
// dbtool's chart commands, on the same core as the 会计科目 and 项目核算 pages (database/chart):
//   dbtool chart FILE                          the chart page's rows, tab-separated: 序号, code,
//                                              level, indented name, row class (level-1,
//                                              parent, leaf)
//   dbtool add-account FILE CODE NAME [--category C] [--side 借|贷]
//                                              Form8007's save; below level 1 category and side
//                                              default to the parent's
//   dbtool rename-account FILE CODE NAME       Form8008's save with only the name changed
//   dbtool delete-account FILE CODE            删除 answered Yes
//   dbtool add-item FILE CODE NAME             Form8032's save
//   dbtool rename-item FILE CODE NAME          Form8034's save
//   dbtool delete-item FILE CODE               the item page's 删除 answered Yes
// A refusal prints the window's message and exits 1 with nothing changed.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; the exit code (0 done, 1 refused or failed, 2 wrong
// arguments), or -1 when args[0] is none of them.
int chartCommand(const QStringList& args);

} // namespace dbtool
