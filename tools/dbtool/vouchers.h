#pragma once
// dbtool's voucher commands, on the same core as the entry page (database/vouchers):
//   dbtool vouchers FILE YEAR [--month M]      lines in canonical order, tab-separated
//   dbtool save-voucher FILE IN.json [--replace YEAR MONTH 凭证号]
//                                             saves a voucher as 保存并新增 (or 保存修改) does
//   dbtool next-number FILE DATE               the number the page proposes for DATE
//   dbtool default-date FILE                   the date a fresh page shows
//   dbtool unit-price FILE CODE                the outgoing unit price of an account
// IN.json: {"日期": "2025-03-31", "凭证号码": "29", "lines": [{"摘要": …, "科目代码": …,
// "科目名称": …, "辅助核算代码": …, "外币借方": …, "外币贷方": …, "汇率": …, "数量借方": …,
// "数量贷方": …, "单价": …, "借方金额": …, "贷方金额": …}]}, cell texts as the grid holds them.

#include <QStringList>

namespace dbtool {

// args[0] is the command name; each returns the exit code (0 done, 1 refused or failed,
// 2 wrong arguments), or -1 when args[0] is none of them.
int voucherCommand(const QStringList& args);

} // namespace dbtool
