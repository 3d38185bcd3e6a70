#pragma once
// dbtool print-vouchers: the print-format vouchers of a database account set, made in a
// fetched copy of the print workbook pingzhengdayin.xlsm as the database print makes them.
//   dbtool print-vouchers FILE YEAR MONTH OUT [--vouchers 记-1,记-5]
// The month's vouchers, or the listed ones (at most 200 lines); OUT .pdf writes 凭证打印 as the
// sheet window prints it, .xlsm saves the print workbook (the template itself stays as it is).

#include <QStringList>

namespace dbtool {

// args[0] is the command name; returns the exit code.
int printVouchersCommand(const QStringList& args);

} // namespace dbtool
