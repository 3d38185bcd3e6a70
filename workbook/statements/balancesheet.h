#pragma once
// The three balance sheets of the report tab as requests and results. A run checks the sheets
// it needs (checkBalanceSheet), then, from the balance report the handler computed, reads the
// template's line numbers and writes 资产负债表 into a copy of it that replaces the old sheet only
// once every write went through (writeBalanceSheet): a stopped run leaves the previous sheet as
// it was. A format the system's report tab does not offer (原制度格式 for non-profit and
// government sets, 小企业准则 for government ones) stops, saying so. The handlers that read the
// program state and show what a result says are in ui/balancesheetrun.h.

#include "accounting/report.h"
#include "accounting/statement.h"
#include "workbook/statements/formats.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sheet { class Workbook; }

namespace statements {

// The three commands: Command4 (新准则格式; 民非格式, 行政事业单位制度, 村集体制度 by system)
// from 资产负债表模板01, 10, 20 or 30; Command9 (原制度格式) from 资产负债表模板02; Command13
// (小企业准则, 会小企01表) from 资产负债表模板03 with the inventory sub-lines and the balance
// check of row 36.
struct BalanceSheetRequest {
    sheet::Application* application = nullptr;   // whose switches the write sets
    Format format = Format::New;
    int system = 0;                  // the accounting-system code of the workbook
    QString unitName;
    int year = 0, month = 0;         // the report period's year and end month
};

struct BalanceSheetResult {
    Result result = Result::Stopped;
    QString stop;                    // the stop's message, shown under runTitle()
    // A balance sheet whose totals do not balance (资产总计 against the other side's 总计, both
    // columns): unbalancedQuestion() is asked, and on yes the data checks run.
    bool unbalanced = false;
};

// Whether the format applies to the system and the sheets are there; the stop otherwise.
BalanceSheetResult checkBalanceSheet(const sheet::Workbook& wb, Format format, int system);
// The balance report a balance sheet reads: the request's balances without item rows, and
// what the run left to say for the handler to show, as the balance tables show it (the
// failure last); no report when it failed.
struct BalanceSheetReport {
    std::optional<balances::BalanceReport> report;
    std::vector<Notice> notices;
};
BalanceSheetReport balanceSheetReport(sheet::Workbook& wb, balances::BalanceRequest request);

// 资产负债表 of a balance report computed without item rows; the sheet is active when it
// completed.
BalanceSheetResult writeBalanceSheet(sheet::Workbook& wb, const BalanceSheetRequest& request, const balances::BalanceReport& report);

// The question shown when the small-enterprise sheet does not balance, and its title.
QString unbalancedQuestion();
QString unbalancedTitle();
// Captions of the progress window over the data checks, in their order.
QStringList dataCheckCaptions();

} // namespace statements
