#pragma once
// The four balance-table commands of the report tab. Each is the whole handler of its button
// on the main panel, given the program state by the panel hook or tool that runs it: it runs
// under the error trap, minimises the panel through hooks().minimisePanel (when the panel set
// it), reads the request of the program state, runs its engine, shows what the run left to
// say, writes the table (workbook/balances/commands.h) and switches the spreadsheet's screen
// updating and alerts back on however it ends. Each returns whether its table was written:
// false after a stop (its message shown, the old table kept) or a failure, so that a tool
// writes nothing then.

#include <QtGlobal>

namespace app {
struct AppState;
}

namespace balances {

// 科目余额表 (Command2_Click). When the totals disagree it asks whether to run the data checks
// (hooks().runDataChecks). The one-run options (cross-year totals, empty rows) are used up.
bool runAccountBalanceTable(app::AppState& as);
// 逐月余额表 (Command19_Click); offers the upgrade window when the template is missing.
bool runMonthlyBalanceTable(app::AppState& as);
// 数量余额表 (Command25_Click); offers the upgrade window when the template is missing.
bool runQuantityBalanceTable(app::AppState& as);
// 科目汇总表 (Command8_Click), the report month only.
bool runAccountSummaryTable(app::AppState& as);

// Milliseconds of the last run of the account balance table: template copy, engine and
// writing (everything after the engine), for the timing tool.
struct CommandTimes {
    qint64 copy = 0, engine = 0, write = 0;
};
const CommandTimes& lastCommandTimes();

} // namespace balances
