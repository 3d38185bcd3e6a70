#pragma once
// dbtool's templates and period-end closing, on the same core as Form8048 and Form8015:
//   dbtool template FILE NUMBER DATE     template NUMBER as written into the entry grid on the
//                                        voucher date DATE: row, 摘要 (period variables
//                                        replaced), 科目代码, 科目名称, 借方金额, 贷方金额
//   dbtool close FILE YEAR MONTH [--save] the profit-and-loss closing voucher of the month as
//                                        the closing window writes it (摘要, 科目代码, 核算项目,
//                                        借方, 贷方), or the stop message with exit 1; --save
//                                        stores it through the entry page's save, dated the
//                                        month's last day with the next number
// Lines are tab-separated.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; the exit code (0 done, 1 failed, 2 wrong arguments), or -1
// when args[0] is neither command.
int closingCommand(const QStringList& args);

} // namespace dbtool
