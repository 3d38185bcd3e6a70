#pragma once
// The balance rows and everything that stands beside them: the one program-wide result of
// a balance computation, read by the balance tables, the balance sheets, the cash-flow
// statement and the closing. The engines fill it; every command that ran an engine empties
// it again before it ends, so each run starts from an empty table.

#include "platform/sheet/model.h"
#include "platform/vb/dictionary.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace balances {

// Bounds of the row tables: account rows, then one empty row, then the total row.
constexpr int kMaxRows = 8000;
constexpr int kMaxAccountRows = kMaxRows - 2;
constexpr int kBalanceColumns = 16;
constexpr int kMonthlyColumns = 52;
constexpr int kQuantityColumns = 27;
// The summary table keeps its own, smaller array.
constexpr int kSummaryRows = 5000;

// "               合  计": 15 blanks, 合, two blanks, 计.
QString totalLabel();
// Names of the auxiliary rows.
QString unclassifiedName();            // 辅助核算未分类 (account balance engine)

using Lookup = vb::Dictionary<vb::Variant>;

// The balance tables' program-wide fields. They stay with the balance code: AppState holds
// only what the core itself shares, and knows no area.
struct BalanceState {
    // Rows 1..8000 x columns 1..16; a cell is empty, a text or a number.
    sheet::Block g_balanceRows{kMaxRows, kBalanceColumns};
    std::int16_t g_balanceRowCount = 0;

    // Lookup tables keyed by the account key, in the order the engine met the accounts.
    Lookup g_dicAccountName, g_dicOpeningDebit, g_dicOpeningCredit, g_dicOpeningDebitCopy;
    Lookup g_dicPeriodDebit, g_dicPeriodCredit, g_dicYearDebit, g_dicYearCredit;
    Lookup g_dicCategory, g_dicReportLine1, g_dicDirection, g_dicReportLine2;
    Lookup g_dicSpare1, g_dicSpare2;   // created by every run, filled by nobody

    // The result account of the accounting system.
    QString g_profitAccountCode;
    QString g_restrictedNetAssetCode;
    QString g_surplusAccountCode;
    std::array<std::int32_t, 4> g_unrestrictedNetAssetLines{0, 0, 0, 0};
    std::int32_t g_restrictedNetAssetLine = 0;
    std::int16_t g_profitAccountHasChildren = 0;
    // -1 once an engine stopped on a data error it pointed out in the workbook. Every
    // engine run sets it back to 0 at its start.
    std::int16_t g_balanceEngineFailed = 0;

    // Results of the month-by-month and the quantity engines; sized by their engines on
    // first use (ensureRows), so that a program that never runs them does not carry them.
    sheet::Block g_monthlyBalanceRows;
    sheet::Block g_quantityBalanceRows;
};

BalanceState& state();

// Gives a row table its fixed bounds (8,000 rows) when it has none yet.
void ensureRows(sheet::Block& rows, int columns);
// Empties g_balanceRows (bounds kept). Only the rows an engine wrote hold anything: the
// account rows, the empty row and the total row; the clearing stops after them.
void clearBalanceRows();
void clearMonthlyRows();
void clearQuantityRows();
// Empties the lookup tables the account balance table empties after use: all but
// g_dicReportLine2 and g_dicOpeningDebitCopy, which the closing windows read later.
void clearLookupTablesAfterTable();
// A fresh state (tests).
void resetState();

// The data-check block of the workbook (format repairs and checks of 科目设置表 and 凭证表,
// balance check), run when the account balance table's totals disagree and the user
// agrees. Not part of this build yet: empty by default.
struct Hooks {
    std::function<void()> runDataChecks;
    // The main panel: minimised with the floating button shown while a table is built, or
    // hidden when the upgrade window takes over.
    std::function<void()> minimisePanel;
    std::function<void()> hidePanel;
    // The data-file upgrade window (Form9911).
    std::function<void()> showUpgradeWindow;
};
Hooks& hooks();

} // namespace balances
