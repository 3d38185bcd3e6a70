#pragma once
// The page set of the database working window: 48 tab pages numbered 0 to 47, the number
// being what every window opens a page by. Which pages carry a function, their captions and
// which tabs show at start under each accounting system, and the hints of the ledger and
// statement grids on young account sets.

#include "common/accountingsystem.h"

#include <QString>
#include <optional>

namespace dbwindow {

inline constexpr int kPageCount = 48;

// The pages that carry a function; the other 30 keep their numbers, hidden and empty.
enum Page : int {
    kHomePage = 0,
    kVoucherEntryPage = 1,
    kVoucherQueryPage = 2,
    kChartPage = 6,
    kOpeningsPage = 8,
    kReportFormulaPage = 9,
    kItemsPage = 10,
    kItemOpeningsPage = 11,
    kLedgerPage = 14,
    kQuantityLedgerPage = 18,
    kBalanceTablePage = 23,
    kBalanceSheetPage = 29,
    kNonProfitBalanceSheetPage = 33,
    kIncomeStatementPage = 37,
    kActivityStatementPage = 41,
    kActivityStatement2Page = 42,
    kCashFlowPage = 46,
    kNonProfitCashFlowPage = 47,
};

bool isLivePage(int page);

// The tab caption of a page under the account set's system; an unknown system code reads
// the first caption column, as systems 20 and 30 do.
QString pageCaption(int page, std::optional<common::AccountingSystem> system);
// Whether the page's tab shows when the working window loads.
bool pageShownAtStart(int page, std::optional<common::AccountingSystem> system);
// Page 18's caption once the books page has opened it.
inline const QString kQuantityLedgerCaption = QStringLiteral("明细账数量金额");

// Account sets whose voucher table holds fewer lines carry the grid hints.
inline constexpr int kHintLineLimit = 40;
// The hint of the page's grid; empty for a page whose grid gets none.
QString pageHint(int page);

} // namespace dbwindow
