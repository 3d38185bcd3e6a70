/*
 * Answers what each numbered page of the working window is called, whether it is shown at start,
 * whether it is live and which hint it carries. Captions and start flags come from one constant
 * table indexed by page number, which the accounting system then adjusts; live pages and hints are
 * listed in switches of their own. A new or moved page therefore has to be followed through the
 * table, the two statement groups and both switches.
 */
#include "database/window/pages.h"

#include <array>

namespace dbwindow {

namespace {

using common::AccountingSystem;

struct PageRow {
    const char* caption;
    const char* nonProfitCaption;   // null: the same caption
    bool shown;                     // at start, before the system's rule
};

// Live pages carry a caption that names their function; the placeholders keep theirs.
const std::array<PageRow, kPageCount>& table() {
    // A row's position is its page number, so inserting or removing one shifts every page after
    // it. The array would also accept too few rows without an error and leave the last ones with
    // null captions, so the count must match kPageCount.
    static const std::array<PageRow, kPageCount> rows = {{
        {"首  页", nullptr, true},                 // 0
        {"凭证录入", nullptr, true},               // 1
        {"凭证查询", nullptr, true},               // 2
        {"凭证查询02", nullptr, false},            // 3
        {"备用1", nullptr, false},                 // 4
        {"备用2", nullptr, false},                 // 5
        {"会计科目", nullptr, true},               // 6
        {"备用3", nullptr, false},                 // 7
        {"账套期初余额", nullptr, false},          // 8
        {"报表公式", nullptr, false},              // 9
        {"项目核算", nullptr, false},              // 10
        {"项目核算期初余额录入", nullptr, false},  // 11
        {"备用6", nullptr, false},                 // 12
        {"备用7", nullptr, false},                 // 13
        {"明细账三栏式", nullptr, true},           // 14
        {"备用8", nullptr, false},                 // 15
        {"明细账多栏式", nullptr, false},          // 16
        {"备用9", nullptr, false},                 // 17
        {"明细账数量外币", nullptr, false},        // 18
        {"备用10", nullptr, false},                // 19
        {"Tab 20", nullptr, false},                // 20
        {"出纳明细账", nullptr, false},            // 21
        {"备用22", nullptr, false},                // 22
        {"科目余额表", nullptr, true},             // 23
        {"科目汇总表", nullptr, false},            // 24
        {"逐月余额表", nullptr, false},            // 25
        {"数量余额表", nullptr, false},            // 26
        {"备用23", nullptr, false},                // 27
        {"备用24", nullptr, false},                // 28
        {"资产负债表", nullptr, true},             // 29
        {"资产2", nullptr, false},                 // 30
        {"资产3", nullptr, false},                 // 31
        {"资产4", nullptr, false},                 // 32
        {"资产负债表11", "资产负债表", true},      // 33
        {"资产6", nullptr, false},                 // 34
        {"备用35", nullptr, false},                // 35
        {"备用36", nullptr, false},                // 36
        {"利润表", nullptr, true},                 // 37
        {"利润2", nullptr, false},                 // 38
        {"利润3", nullptr, false},                 // 39
        {"利润4", nullptr, false},                 // 40
        {"利润表11", "利润表01", true},            // 41
        {"利润表12", "利润表02", true},            // 42
        {"利润7", nullptr, false},                 // 43
        {"备用44", nullptr, false},                // 44
        {"备用45", nullptr, false},                // 45
        {"现金流量表", nullptr, true},             // 46
        {"现金流量表13", "现金流量表", true},      // 47
    }};
    return rows;
}

// Must come before any table index: cast to size_t, a negative page would become a huge one.
bool valid(int page) { return page >= 0 && page < kPageCount; }

// The small-enterprise statements and their non-profit twins.
bool smallEnterpriseStatement(int page) {
    return page == kBalanceSheetPage || page == kIncomeStatementPage || page == kCashFlowPage;
}
// Four pages against three in the other group, because the activity statement is spread over two.
bool nonProfitStatement(int page) {
    return page == kNonProfitBalanceSheetPage || page == kActivityStatementPage || page == kActivityStatement2Page ||
           page == kNonProfitCashFlowPage;
}

} // namespace

// Being live is independent of being shown at start: a page may be live and still begin hidden.
// Numbers outside the table simply fall to the default.
bool isLivePage(int page) {
    switch (page) {
    case kHomePage: case kVoucherEntryPage: case kVoucherQueryPage: case kChartPage: case kOpeningsPage:
    case kReportFormulaPage: case kItemsPage: case kItemOpeningsPage: case kLedgerPage: case kQuantityLedgerPage:
    case kBalanceTablePage: case kBalanceSheetPage: case kNonProfitBalanceSheetPage: case kIncomeStatementPage:
    case kActivityStatementPage: case kActivityStatement2Page: case kCashFlowPage: case kNonProfitCashFlowPage:
        return true;
    default:
        return false;
    }
}

// Page 33 reads "资产负债表" on a non-profit set and "资产负债表11" on another or when the system is
// unknown. A number outside the table gives an empty caption.
QString pageCaption(int page, std::optional<AccountingSystem> system) {
    if (!valid(page)) return QString();
    const PageRow& r = table()[std::size_t(page)];
    // Both conditions are needed: most rows have no non-profit caption and must fall through to
    // the common one.
    if (system == AccountingSystem::NonProfit && r.nonProfitCaption) return QString::fromUtf8(r.nonProfitCaption);
    return QString::fromUtf8(r.caption);
}

// The system can only hide a page, never show one whose table flag is false. Each system drops the
// other's statements; with no system known, neither rule applies and the table flag alone decides.
bool pageShownAtStart(int page, std::optional<AccountingSystem> system) {
    if (!valid(page) || !table()[std::size_t(page)].shown) return false;
    if (system == AccountingSystem::SmallEnterprise && nonProfitStatement(page)) return false;
    if (system == AccountingSystem::NonProfit && smallEnterpriseStatement(page)) return false;
    return true;
}

// The two ledgers have separate hints because the account is picked in different places, the area
// on the left for one and the account name at the top left for the other. The listed reports share
// one about refreshing and changing the period. Any other number gives an empty text, so no range
// check is needed.
QString pageHint(int page) {
    switch (page) {
    case kLedgerPage:
        return QStringLiteral("提示：选择科目请点击左侧科目区域，切换年度期间请点击上方年度日期位置。");
    case kBalanceTablePage: case kBalanceSheetPage: case kIncomeStatementPage: case kCashFlowPage:
    case kActivityStatementPage: case kActivityStatement2Page:
        return QStringLiteral("提示：需要生成当前日期报表数据请使用左侧刷新按钮，需要查看其他期间数据请点击上方日期位置选择其他期间。");
    case kQuantityLedgerPage:
        return QStringLiteral("提示：选择科目请点击左上方的科目名称位置，切换年度期间请点击上方年度日期位置。");
    default:
        return QString();
    }
}

} // namespace dbwindow
