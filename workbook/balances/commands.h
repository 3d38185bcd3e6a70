#pragma once
// The sheets of the four balance tables of the report tab, written from a report the caller
// computed: each table goes into a staged copy of its hidden template that replaces the old
// table only once every write went through (a refused write throws ui::CommandStop with its
// message, and the old table and the active sheet stay as they were). The command handlers
// of the panel, which read the program state, ask the questions and run the hooks, are in
// workbook/balances/ui/tablecommands.h.

#include "accounting/report.h"
#include "sheetlayout/balancetable.h"

#include <QString>
#include <functional>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
}

namespace balances {

// Sheet and template names.
inline const QString kBalanceSheet = QStringLiteral("科目余额表");
inline const QString kBalanceTemplate = QStringLiteral("科目余额表模板");
inline const QString kMonthlySheet = QStringLiteral("科目余额表02");
inline const QString kMonthlyTemplate = QStringLiteral("科目余额表模板02");
inline const QString kQuantitySheet = QStringLiteral("科目余额表03");
inline const QString kQuantityTemplate = QStringLiteral("科目余额表模板03");
inline const QString kSummarySheet = QStringLiteral("科目汇总表");
inline const QString kSummaryTemplate = QStringLiteral("科目汇总表模板");
using layout::waitingText;
using layout::periodText;
using layout::crossYearHeading;
// The question shown when the account balance table's totals disagree.
QString unbalancedQuestion();

// Screen updating, alerts and events of the spreadsheet application back on however a table
// command ends.
class ScreenSwitches {
public:
    explicit ScreenSwitches(sheet::Application& app);
    ~ScreenSwitches();
    ScreenSwitches(const ScreenSwitches&) = delete;
    ScreenSwitches& operator=(const ScreenSwitches&) = delete;
    void off();
    // Back on once the sheet is written, before the last steps; events stay as they are.
    void backOn();
    sheet::Application& app() { return app_; }

private:
    sheet::Application& app_;
};

// 科目余额表 (from 科目余额表模板) of the report: G4 for cross-year totals. `copied` is called
// once the template's copy is made (the timing tool's mark).
sheet::Worksheet& writeAccountBalanceTable(sheet::Workbook& wb, const BalanceReport& report,
                                           const layout::TableHeading& heading, bool crossYear,
                                           const std::function<void()>& copied = {});
// 科目余额表02 (from 科目余额表模板02).
sheet::Worksheet& writeMonthlyTable(sheet::Workbook& wb, const MonthlyReport& report, const layout::TableHeading& heading);
// 科目余额表03 (from 科目余额表模板03): P4 for cross-year totals.
sheet::Worksheet& writeQuantityTable(sheet::Workbook& wb, const QuantityReport& report,
                                     const layout::TableHeading& heading, bool crossYear);
// 科目汇总表 (from 科目汇总表模板), the report month only. The old sheet is parked while the new
// one is written and goes only when it is finished; `switches` are off while it is written.
sheet::Worksheet& writeSummaryTable(sheet::Workbook& wb, const SummaryReport& report,
                                    const layout::TableHeading& heading, ScreenSwitches& switches);

} // namespace balances
