#pragma once
// The income-statement and cash-flow buttons of the report tab, as the panel, the tools and the
// export's procedures run them: each reads the program state once (the attached account set,
// the system, the report period, the unit, the code structure, the panel's item label), builds
// the command's request, and does what the outcome says (the stop's message, the workbook
// window brought forward); the panel is minimised first.

#include "workbook/statements/formats.h"

namespace app {
struct AppState;
struct ReportPeriod;
}
namespace sheet {
class Workbook;
}

namespace statements {

// The program state's report period as the statements take it.
accounting::ReportPeriod reportPeriodOf(const app::ReportPeriod& period);
// Shows a command's stop message under runTitle() (with the dialog flags `buttons` added to
// OK only) and gives Stopped.
Result stopWith(const QString& text, int buttons = 0);
// Shows a run's notices in order, as the run left them.
void showNotices(const std::vector<Notice>& notices);

// 新准则格式 and the hidden 收支明细表 (workbook/statements/incomestatement.h).
Result runIncomeStatement(app::AppState& as);
Result runIncomeDetail(app::AppState& as);
// 原制度格式 / 民非格式2, 小企业准则 (the item the panel's label names, or the whole account set
// for the indicator table and the year export) and 利润表04 (incomevariants.h). The item
// statement keeps the item's code in g_auxItemCode for the item window's check; the name is
// emptied however it ends.
Result runIncomeStatementOldFormat(app::AppState& as);
Result runIncomeStatementSmallEnterprise(app::AppState& as);
Result runWholeSetIncomeStatementSmallEnterprise(app::AppState& as);
Result runIncomeStatement04(app::AppState& as);
// 小企业准则 and 民非格式 现金流量表 (cashflow.h), the small-enterprise form's cash from the
// balance engine run on the program state's options, its messages shown.
Result runCashFlowStatement(app::AppState& as);
Result runNonProfitCashFlowStatement(app::AppState& as);
// 自动设置现金流量 of the report tab: the small-enterprise identification of the attached
// workbook (nullptr: none is open), whatever its accounting system, and nothing else (no
// statement, no window changes). A stop shows its message.
Result runCashFlowItems(sheet::Workbook* wb);

} // namespace statements
