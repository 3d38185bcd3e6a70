#pragma once
// 导出 of the account balance table as the page, the tool and the benchmark run it on the
// program state.

namespace app {
struct AppState;
}
namespace sheet {
class Workbook;
}

namespace dbbooks {

// The export of the program state: with no report year set yet the last voucher's year and
// month (written back, as the page's refresh does), the unit and g_crossYearTotals; the engine
// run through runDbAccountBalances without the balance checks (none after a stop, its message
// shown); the new workbook
// shown through app::hooks().showWorkbookWindow when that is set. Returns the new workbook or
// nullptr (exportBalanceTable).
sheet::Workbook* exportBalanceTableOfState(app::AppState& as);

} // namespace dbbooks
