#pragma once
// booktool's period-end commands, run by the closing and depreciation windows' computing code
// and the fixed-asset page's row commands:
//   booktool close FILE YEAR MONTH OUT [--items] [--word 转]
//       the closing voucher of the month (--items: by auxiliary items as well; --word 转:
//       under "转-"), saved to OUT
//   booktool depreciate FILE YEAR MONTH OUT [--word 转]
//       固定资产表 L2 set to the month's last day, the depreciation voucher booked, saved to OUT
//   booktool assets FILE insert|delete FIRST LAST OUT
//       rows FIRST-LAST of 固定资产表 inserted or deleted (Yes to the question), saved to OUT
// Messages go to stderr; the exit status is 1 when nothing was written, 2 for bad arguments.

#include <QStringList>

namespace booktool {

// Each returns the exit code; args[0] is the command name.
int closeCommand(const QStringList& args);
int depreciateCommand(const QStringList& args);
int assetsCommand(const QStringList& args);

} // namespace booktool
