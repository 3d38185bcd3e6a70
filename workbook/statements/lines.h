#pragma once
// The line sums of a balance sheet: the level-1 rows of a balance report added into the
// statement lines of one format, and the line-number cells of a template read as numbers.

#include "common/amount.h"
#include "platform/sheet/formula/cellvalue.h"
#include "accounting/report.h"
#include "workbook/statements/formats.h"

#include <QString>
#include <array>
#include <map>
#include <optional>

namespace statements {

struct LineAmounts {
    common::Amount opening, closing;   // net debit: debit minus credit
};
using LineMap = std::map<double, LineAmounts>;

struct LineOptions {
    Format format = Format::New;
    // Inventory sub-lines of 会小企01表 (system 0 only).
    bool inventorySubLines = false;
    // The restricted leaves move to the restricted line even when the report found no
    // 限定性净资产 (line 0 then, which no sheet shows): the database's non-profit sheet.
    bool restrictedWithoutAccount = false;
};

struct LineSums {
    LineMap lines;
    bool stopped = false;
    QString message;        // the stop's message, shown with runTitle()
    QString stopKey;        // the key of the row that stopped
    bool missingLine = false;   // it stopped on an empty line cell (not on a text)
};

// Walks the report's rows as the balance sheets do: level-1 rows onto their lines, the result
// account's categories onto the result account's lines, and in format 1 the restricted
// net assets (when the report found 限定性净资产) apart.
LineSums sumLines(const balances::BalanceReport& report, const LineOptions& options);

// The sub-line of 存货 (10 原材料, 11 在产品, 12 库存商品, 13 周转材料) for an account name.
int inventorySubLine(const QString& name);

// A template's line-number cell as a line: a number, or text that reads as one.
std::optional<double> templateLine(const sheet::CellValue& v);

} // namespace statements
