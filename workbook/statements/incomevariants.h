#pragma once
// The further income statements of the report tab, each on the run of income.h and each
// checking and summing everything before it replaces 利润表, so that a stopped run leaves the
// workbook as it was:
// - the 原制度 form (利润表模板02), or for non-profit sets the activity statement with
//   unrestricted and restricted columns and the transfer line (利润表模板11);
// - the 小企业准则 tax-filing form (利润表模板03) with the previous year's column, for the
//   whole set or for one auxiliary item named by the panel's item label;
// - 利润表04 (tax form 02), which first completes the report lines of 科目设置表 column AB.

#include "workbook/statements/formats.h"
#include "workbook/statements/income.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace sheet { class Worksheet; }

namespace statements {

// The item label's caption while no auxiliary item is chosen.
inline const QString kNoItemCaption = QStringLiteral("辅助核算利润表");

// What the statements and the item window do to the main panel; wired by the program.
struct IncomePanelHooks {
    std::function<QString()> itemCaption;                    // the item label (Label84)
    std::function<void(const QString&)> setItemCaption;
    std::function<void()> restorePanel;                      // shown, and not minimised
    std::function<void(int twips)> setPanelWidth;
    std::function<void()> minimisePanel;                     // while a statement is built
};
IncomePanelHooks& incomePanelHooks();

// The numeric value of a text: blanks skipped, the longest leading decimal number, 0 for none
// (decimal only: "&H10" reads 0, "1001 客户甲" reads 1001).
double decimalValue(const QString& text);
// The same for a cell: a number as it stands, a text by decimalValue, anything else 0.
double decimalValue(const sheet::CellValue& v);

// An item entry "code    name" split as the choice takes it: the code's value, and the code
// printed shortest followed by one blank and the name.
struct AuxItem {
    double code = 0;
    QString name;
};
AuxItem auxItemOf(const QString& entry);

// The runs of the three buttons. `nonProfitRules`: the activity statement's rules (system 10).
IncomeRun oldFormatRun(bool nonProfitRules);
IncomeRun smallEnterpriseRun();
IncomeRun form04Run();


// The fill of 科目设置表 column AB before 利润表04: when a level-1 损益类 account lacks its
// report line, level-1 lines come from the preset chart's names (`presetLines`), then from the
// name rules, and interest sub-accounts of 财务费用 get 8 or 9. The chart block must hold
// columns A-D and AB; it is changed in memory, and the rows the fill set are returned.
std::vector<int> fillReportLines04(readers::SheetColumns& chart, const QHash<QString, double>& presetLines);
// The preset lines of 科目设置表模板01: level-1 损益类 names to their AB, first name wins.
QHash<QString, double> presetLines04(sheet::Worksheet* chartTemplate);

inline const QString kReportLine4Header = QStringLiteral("归属报表项目4（对应利润表04）");

// The three commands (原制度格式 / 民非格式2, 小企业准则, 利润表04) on the request their handlers
// build (workbook/statements/ui/reportcommands.h). The 小企业准则 statement is the item's when
// the request names one (the panel's label, for its button); the indicator table and the year
// export ask for the whole account set's.
StatementOutcome incomeStatementOldFormat(const IncomeRequest& request);
StatementOutcome incomeStatementSmallEnterprise(const IncomeRequest& request);
StatementOutcome incomeStatement04(const IncomeRequest& request);

} // namespace statements
