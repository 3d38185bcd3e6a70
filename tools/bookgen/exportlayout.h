#pragma once
// Balance tables as other accounting programs export them, written from a month's balance
// report of either format, for the import's tests and benchmark: the header in row 1, one
// row per account (no item rows) from row 2.
//   B1: 科目编码 科目名称 期初借方 期初贷方 本期借方 本期贷方 本年累计借方 本年累计贷方 期末借方 期末贷方
//   B2: 科目代码 科目名称 方向 期初余额 本期借方 本期贷方 方向 期末余额 (方向 借, 贷 or 平 of
//       the net balance, the balance without its sign)
//   B3: B1's columns under a two-row header: 科目编码 and 科目名称 merged over both rows,
//       期初余额 本期发生额 本年累计 期末余额 each repeated over its 借方 and 贷方 (rows from 3)
//   B4: the raw export: a merged title 科目余额表 in row 1, the unit and the period in row 2
//       outside columns E-H, B3's two-row header in rows 3-4, each name led by its code and
//       its parents' names ("100201银行存款\工商银行"), an empty row between account classes,
//       a 合计 row of the level-1 totals, the table ruled
//   B6: B2 with 余额方向 over each side column, as some programs head both
//   B7: a table of a month late in the year showing the year's opening beside the month's:
//       科目编码 科目名称 年初借方 年初贷方 期初借方 期初贷方 本期借方 本期贷方 本年累计借方
//       本年累计贷方 期末借方 期末贷方 (期初 the month's opening, each net on its side)
// and journals from voucher lines, the header in row 1, one row per line from row 2:
//   B5: B1 with a 币别 column of 人民币 after the name, the codes dotted between their levels
//       (1002.01) and each name led by its code (1002.01工商银行)
//   J1: 日期 凭证号 摘要 科目编码 科目名称 借方 贷方
//   J2: an unmerged title naming the year in A1, then 月 日 凭证字 凭证号 摘要 会计科目 (code and
//       name, a blank between) 借方金额 贷方金额 (rows from 3)
//   J3: 日期 凭证号 摘要 科目编码 科目名称 方向 金额; date, number and summary only on each
//       voucher's first line; a 本日合计 row without a code after each day
//   J4: J1's rows with one amount column: 日期 凭证号 摘要 科目编码 科目名称 借/贷 金额
//   J5: J1's rows with one signed amount column: 日期 凭证号 摘要 科目编码 科目名称 金额 (a
//       credit negative)

#include "accounting/report.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Worksheet;
}

namespace bookgen {

enum class ExportLayout { B1, B2, B3, B4, B5, B6, B7, J1, J2, J3, J4, J5 };

// Whether the layout is a journal's.
bool isJournalLayout(ExportLayout layout);

struct ExportedLine {
    double date = 0;   // a date value
    QString number, summary, code, name;
    common::Amount debit, credit;
};

// The layout of that name ("B1", "B2"); nullopt for any other.
std::optional<ExportLayout> exportLayoutNamed(const QString& name);
QStringList exportLayoutNames();
QStringList exportLayoutHeaders(ExportLayout layout);

// Writes the header and the report's account rows into `ws` from A1 in one block; returns the
// accounts written.
// `dotted` gives a code with its levels dotted (B5, and any layout asked to); `zeros` writes a
// zero amount as 0 where it is otherwise left empty, as some programs export it; `period` is
// B4's period text.
int writeExportLayout(sheet::Worksheet& ws, const balances::BalanceReport& report, ExportLayout layout,
                      const std::function<QString(const QString&)>& dotted = {}, bool zeros = false, const QString& period = {});
// Writes the lines in a journal layout from A1 in one block; returns the lines written.
int writeJournalLayout(sheet::Worksheet& ws, const std::vector<ExportedLine>& lines, ExportLayout layout);

} // namespace bookgen
