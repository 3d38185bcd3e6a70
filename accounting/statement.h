#pragma once
// The statements as specs over the balance report, the same for either format: the report
// formats and the report-line column each reads, where a level-1 row's amounts go (its own
// line, the result account's), the line sums, the sign a balance-sheet line is shown with,
// and the header and signers' footer texts. A format's screen, export and print all read the
// values made here; none of them knows a sheet, a table or a window.

#include "accounting/report.h"
#include "common/accountingsystem.h"
#include "common/amount.h"

#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace accounting {

// The report formats: 新准则格式 (column V), 原制度格式 (X), 小企业准则 (Z, the tax-filing form).
enum class Format { New = 1, Old = 2, SmallEnterprise = 3 };

// The report line of a balance row the format reads: 0, 1, 2 for 归属报表项目1-3 (V, X, Z).
int reportLineIndex(Format f);
// The 科目设置表 column letter of the format (V, X, Z).
QString chartColumn(Format f);

// Where a level-1 row's amounts go by its 科目类别.
enum class Route {
    OwnLine,            // its own line number
    ResultLine,         // the format's slot of the result-account lines
    SurplusToResult,    // slot 4 (本期盈余) copied into slot 1 first, then slot 1
};
Route routeOf(Format f, const QString& category);
// Index of the format's slot in the four result-account lines (0, 1, 2).
int resultSlot(Format f);

// The title a statement run's stop message is shown under.
QString runTitle();

// The message of a level-1 row without a line (the account's code text), and of a line cell
// holding something other than a number.
QString missingLineMessage(Format f, const QString& codeText);
QString badLineMessage(Format f, const QString& codeText, const QString& content);

// ---- line sums ----------------------------------------------------------------------------

struct LineAmounts {
    common::Amount opening, closing;   // net debit: debit minus credit
    bool operator==(const LineAmounts&) const = default;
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

// A statement's sums by report line, or where the walk stopped.
struct StatementLineSums {
    LineMap lines;
    bool stopped = false;
    QString message;        // the stop's message
    QString stopKey;        // the key of the row that stopped
    bool missingLine = false;   // it stopped on an empty line cell (not on a text)
};

// Walks the report's rows as the balance sheets do: level-1 rows onto their lines, the result
// account's categories onto the result account's lines, and in format 1 the restricted
// net assets (when the report found 限定性净资产) apart.
StatementLineSums sumLines(const balances::BalanceReport& report, const LineOptions& options);

// The sub-line of 存货 (10 原材料, 11 在产品, 12 库存商品, 13 周转材料) for an account name.
int inventorySubLine(const QString& name);

// ---- the statement value --------------------------------------------------------------------

// The two sides of a balance sheet: assets, and liabilities with equity (net assets).
enum class Side { Assets, Claims };

// One shown line of a statement: its caption and line number and its amounts as the statement
// shows them (signed for the reader). The balance sheets fill opening and closing; the
// statements of a period fill period and year.
struct StatementLine {
    QString caption;
    double line = 0;
    common::Amount opening, closing, period, year;
    bool operator==(const StatementLine&) const = default;
};

// The sign a balance-sheet line is shown with: the other side's credit balances positive,
// and on the asset side the lines the form subtracts (累计折旧, 减：…减值准备, any caption
// beginning 减：) too.
int shownSign(Side side, const QString& caption);
// The line of a balance sheet with caption `caption` and number `line` as the sheet shows it:
// of its amounts, or of the sums (none when the sums have no such line).
StatementLine balanceSheetLine(Side side, const QString& caption, double line, const LineAmounts& amounts);
std::optional<StatementLine> balanceSheetLine(Side side, const QString& caption, double line, const LineMap& lines);

// "        2024 年 12 月 31 日": eight blanks, then the last day of the month.
QString reportDateText(int year, int month);
// The header's unit text: 会小企01表 puts one blank before it.
QString unitCaption(Format f, const QString& unitName);

// The signers of a balance sheet in the order the small-enterprise footer names them:
// 单位负责人, 财会负责人, 复核, 制表. An empty name leaves eleven blanks, so the labels keep
// their places.
struct Signers {
    QString head, accountant, reviewer, preparer;
};
QString smallEnterpriseFooter(const Signers& s);
// The other forms' signer texts, in their three cells: 企业负责人 (单位负责人 on a government
// unit's form), 会计机构负责人, 制表人.
std::array<QString, 3> formSignerTexts(const Signers& s, common::AccountingSystem system = common::AccountingSystem::SmallEnterprise);

} // namespace accounting
