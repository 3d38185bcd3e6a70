#pragma once
// Balance tables as other accounting programs export them, written from a month's balance
// report of either format, for the import's tests and benchmark: the header in row 1, one
// row per account (no item rows) from row 2.
//   B1: 科目编码 科目名称 期初借方 期初贷方 本期借方 本期贷方 本年累计借方 本年累计贷方 期末借方 期末贷方
//   B2: 科目代码 科目名称 方向 期初余额 本期借方 本期贷方 方向 期末余额 (方向 借, 贷 or 平 of
//       the net balance, the balance without its sign)

#include "accounting/report.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sheet {
class Worksheet;
}

namespace bookgen {

enum class ExportLayout { B1, B2 };

// The layout of that name ("B1", "B2"); nullopt for any other.
std::optional<ExportLayout> exportLayoutNamed(const QString& name);
QStringList exportLayoutNames();
QStringList exportLayoutHeaders(ExportLayout layout);

// Writes the report's account rows into `ws` from A1 in one block; returns the accounts written.
int writeExportLayout(sheet::Worksheet& ws, const balances::BalanceReport& report, ExportLayout layout);

} // namespace bookgen
