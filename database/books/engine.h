#pragma once
// The balance engine of the database format: from 科目设置表, 凭证表, 项目核算表 and
// 项目核算科目期初余额表 of an account set, every account's opening at 1 January of the report
// year, the report month's and the year's movements and the closing, rolled up through the
// levels of the code structure, with the item rows of auxiliary accounts when asked for. It
// returns the value the workbook engine returns (accounting/report.h), so the balance
// table, the statements and the closing read both formats alike.
//
// The engine only reads (every value bound) and shows nothing; what a command does at its
// edge (the request read of the program state, the flags, the messages shown) is
// runDbAccountBalances below, the one thing the page, the export, the statements and the
// closing call.
//
// Keys are the workbook engine's: the code's digits as a number with one leading blank
// (" 1001", leading zeros dropped, exact beyond 15 digits), an item row's the account's key,
// one blank and the item code, the unclassified row's the account's key and " xxxx". A row's
// `level` is the number of full-width spaces its name is indented by in this format's table:
// (code length − 4) / 2 rounded half to even for an account, one more for its item rows.

#include "common/accountingsystem.h"
#include "accounting/report.h"

#include <QString>

namespace app {
struct AppState;
}
namespace db {
class Connection;
}

namespace dbbooks {

// The total row's label of this format's table (eleven blanks; the workbook's has fifteen).
inline const QString kTotalLabel = QStringLiteral("           合  计");
// The message of a run on an account set with fewer than two voucher lines.
inline const QString kNoVouchersMessage = QStringLiteral("当前账套尚未录入过凭证，请先录入凭证后再使用当前功能。");

// What a run is asked for. `balance` carries the period (only the end month is read: the
// period is that one month), the item rows, cross-year totals, empty rows and the code
// structure; `checks` runs the four debit-credit checks after the rows (off while a
// statement or export runs).
struct DbBalanceRequest {
    balances::BalanceRequest balance;
    common::AccountingSystem system = common::AccountingSystem::SmallEnterprise;
    bool checks = true;
};

// How a run ended.
enum class DbBalanceStop {
    None,        // the rows are there (the notices may still warn)
    NoVouchers,  // fewer than two voucher lines: kNoVouchersMessage, no rows
    DataError,   // a repeated or non-digit code, a bad line, two opening rows of one item, too
                 // many rows, an unreadable file: the failure's message, no rows
};

struct DbBalanceResult {
    balances::BalanceReport report;
    DbBalanceStop stop = DbBalanceStop::None;
};

// The engine. The notices of the report are, in order, the warning about a missing result
// account (shown without system-modality, see isResultAccountWarning) and the failed
// debit-credit checks. Throws db::Error when a table cannot be read.
DbBalanceResult computeDbAccountBalances(db::Connection& connection, const DbBalanceRequest& rq);
// The same on the account-set file at `mdbPath`, opened for the run.
DbBalanceResult computeDbAccountBalances(const QString& mdbPath, const DbBalanceRequest& rq);

// Whether a notice of the report is the result-account warning (an OK message that is not
// system-modal; the balance checks' messages are).
bool isResultAccountWarning(const QString& notice);

// ---- The edge of a command ------------------------------------------------------------------

// The request of the program state: g_reportYear, g_reportEndMonth, g_showAuxDetail (non-zero:
// item rows), g_crossYearTotals (−1), g_keepEmptyRows (non-zero), g_statementRun (0: checks),
// the accounting system and the code structure of AccountSetParams.
DbBalanceRequest dbBalanceRequest(const app::AppState& as);

// What every command runs for the balances of the open account set (g_mdbPath): clears
// g_stepFailed and g_balanceEngineFailed, reloads the settings of the file into the program
// state (the accounting system, the code structure, the voucher span), runs the engine on the
// request of the program state, and shows the notices and the failure through the dialogs
// facade. After a stop g_stepFailed is 1 (no vouchers) or g_balanceEngineFailed −1 (any other
// stop, a db::Error included, whose message is shown); the returned report then has no rows.
// Callers stop on either flag, or on !result.report.ok().
DbBalanceResult runDbAccountBalances(app::AppState& as);
// The same on the program's one state.
DbBalanceResult runDbAccountBalances();

} // namespace dbbooks
