#pragma once
// Report export: finished report sheets copied into a new workbook (they stay in the account
// set), or a year's small-enterprise statements generated month by month and quarter by
// quarter and moved into one. The new workbook is left open and unsaved for the user to keep;
// the caller shows it. Nothing here shows a window.

#include "workbook/statements/indicators.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace sheet { class Workbook; }

namespace statements {

// The report sheets the current export offers, in the order of its boxes.
struct CurrentReport {
    QString caption;   // the box's caption
    QString sheet;
};
const std::vector<CurrentReport>& currentReports();

QString exportDoneMessage();
QString missingReportMessage(const QString& sheet);   // when a box is ticked
QString nothingChosenMessage();
QString exportInputMessage();                         // a year or month that will not do
QString governmentSetMessage();

// What the export and indicator windows do to the main panel when they close: the panel
// minimised and shown, the floating button shown. Wired by the program.
struct ExportWindowHooks {
    std::function<void()> returnToPanel;
};
ExportWindowHooks& exportWindowHooks();

struct ExportOutcome {
    sheet::Workbook* book = nullptr;   // the new workbook, or none
    QString message;                   // what the user is told at the end
    QStringList sheets;                // the sheets in the new workbook (or meant for it)
    QStringList stopped;               // statements that did not come about
};

// Copies the named report sheets into a new workbook; a name that is no longer a sheet of the
// account set is named in the message and nothing is copied.
ExportOutcome exportCurrentReports(sheet::Workbook& wb, const QStringList& sheets);

// The boxes of the year's export: monthly balance sheets, monthly and quarterly income
// statements, monthly and quarterly cash-flow statements.
enum YearBox { MonthlyBalance, MonthlyIncome, QuarterlyIncome, MonthlyCashFlow, QuarterlyCashFlow };
struct YearExportRequest {
    QString year, firstMonth, lastMonth;   // as typed
    std::array<bool, 5> boxes{};
};
// The export names of a range in the order they are made: 资产负债表3, 利润表3, 利润表Q1 …
QStringList yearExportNames(int firstMonth, int lastMonth, const std::array<bool, 5>& boxes);
// Generates and moves the year's statements, each procedure asked for its month or quarter;
// `progress` gets the progress line's text before each statement. A statement that stops is
// left out and named in the message.
ExportOutcome exportYearReports(sheet::Workbook& wb, const YearExportRequest& request, const ReportContext& context,
                                const StatementProcedures& procedures,
                                const std::function<void(const QString&)>& progress = {});

} // namespace statements
