#pragma once
// booktool's audit papers commands.
//   booktool audit-papers FILE FAMILY OUT [--record RECORD] [--seed N]
//       the paper button of FAMILY (01, 02, 03, 04 or 06) on FILE, which holds 科目余额表
//       (booktool balance first), with the project record RECORD (the layout of
//       30jibenxinxi.xlsx; default the work drive's); questions answered No, messages on
//       stderr; the papers saved to OUT. A stop writes no OUT and exits 1. --seed N fixes the
//       sampling.
//   booktool generate-audit DATA OUT
//       the audit fixture book from the tables in DATA (the sample's layout) with the
//       科目余额表 of its last voucher year, January to the last voucher month.
// Exit status: 0 done, 1 a stop or failure, 2 bad arguments.

#include <QStringList>

namespace booktool {

// args[0] is "audit-papers" / "generate-audit".
int auditPapersCommand(const QStringList& args);
int generateAuditCommand(const QStringList& args);

} // namespace booktool
