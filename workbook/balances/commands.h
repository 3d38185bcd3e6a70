#pragma once
// The four balance-table commands of the report tab. Each is the whole handler of its
// button on the main panel, given the program state by the panel hook or tool that runs it: it runs under the error trap, minimises the panel through
// hooks().minimisePanel (when the panel set it), makes its output sheet from the hidden
// template, runs its engine, writes the rows as one block, formats and outlines them, and
// switches the spreadsheet's screen updating and alerts back on however it ends. Each returns
// whether its table was written: false after a stop (its message shown, the old table kept)
// or a failure, so that a tool writes nothing then.

#include <QString>

namespace sheet {
class Worksheet;
}
namespace app {
struct AppState;
}

namespace balances {

// 科目余额表 (Command2_Click): sheet 科目余额表 from 科目余额表模板. When the totals disagree
// it asks whether to run the data checks (hooks().runDataChecks).
bool runAccountBalanceTable(app::AppState& as);
// 逐月余额表 (Command19_Click): sheet 科目余额表02 from 科目余额表模板02.
bool runMonthlyBalanceTable(app::AppState& as);
// 数量余额表 (Command25_Click): sheet 科目余额表03 from 科目余额表模板03.
bool runQuantityBalanceTable(app::AppState& as);
// 科目汇总表 (Command8_Click): sheet 科目汇总表 from 科目汇总表模板, the report month only.
bool runAccountSummaryTable(app::AppState& as);

// Milliseconds of the last run of the account balance table: template copy, engine and
// writing (everything after the engine), for the timing tool.
struct CommandTimes {
    qint64 copy = 0, engine = 0, write = 0;
};
const CommandTimes& lastCommandTimes();

// Sheet and template names.
inline const QString kBalanceSheet = QStringLiteral("科目余额表");
inline const QString kBalanceTemplate = QStringLiteral("科目余额表模板");
inline const QString kMonthlySheet = QStringLiteral("科目余额表02");
inline const QString kMonthlyTemplate = QStringLiteral("科目余额表模板02");
inline const QString kQuantitySheet = QStringLiteral("科目余额表03");
inline const QString kQuantityTemplate = QStringLiteral("科目余额表模板03");
inline const QString kSummarySheet = QStringLiteral("科目汇总表");
inline const QString kSummaryTemplate = QStringLiteral("科目汇总表模板");
// The template's text in E9 while a table is being computed.
QString waitingText();
// "期间： 2024年1月 — 2024年5月"
QString periodText(int year, int month);
// "累计发生（跨年度）"
QString crossYearHeading();
// The question shown when the account balance table's totals disagree.
QString unbalancedQuestion();

} // namespace balances
