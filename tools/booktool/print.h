#pragma once
// booktool's voucher printing: the preview command (print-vouchers) and the one-click print
// (print-now) on rows of 凭证表 standing for the selection, with the sheet written as a PDF
// the way the sheet window prints it, or the workbook saved.
//   booktool print-vouchers FILE FIRST LAST OUT [--style N]   OUT .pdf, or .xlsx/.xlsm
//   booktool print-now FILE FIRST LAST OUT.pdf [--style N]    the print provider writes OUT.pdf
// --style N writes 账套基础信息表 C22 in the run's copy only; FILE is never saved.

#include <QStringList>

namespace booktool {

// Each returns the exit code; args[0] is the command name.
int printVouchersCommand(const QStringList& args);
int printNowCommand(const QStringList& args);

} // namespace booktool
