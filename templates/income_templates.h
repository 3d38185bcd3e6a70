#pragma once
// The hidden template sheets of the income statements. The income-statement run copies one
// into 利润表 and writes the unit into A3, the period into B2 (A2 for village sets), the
// heading of C4 and the amounts of every numbered line; the totals are the template's own
// formulas.
//
// Frame: the title over A:D in row 1, the form code in D2, 项目 / 行次 / 本月数 / 本年累计数 in
// row 4 and one line per row from row 5 (line number numeric in B). Expenses are written
// positive, so the totals subtract them. Printed on one A4 page, portrait.

#include <QString>
#include <vector>

namespace sheet { class Worksheet; }

namespace tpl {

// One line of an income template; a total names the lines it adds (negative: subtracted).
struct IncomeTemplateLine {
    QString caption;
    int line = 0;
    std::vector<int> terms;
    bool isTotal() const { return !terms.empty(); }
};

// The lines of the income templates, one per row from row 5 on; a heading has line 0.
const std::vector<IncomeTemplateLine>& incomeLines01();
const std::vector<IncomeTemplateLine>& incomeLines10();
const std::vector<IncomeTemplateLine>& incomeLines20();
const std::vector<IncomeTemplateLine>& incomeLines30();
// The two halves of 收支明细表模板30: income in A-D, expenses in E-H, from row 5 on.
const std::vector<IncomeTemplateLine>& detailIncomeLines30();
const std::vector<IncomeTemplateLine>& detailExpenseLines30();

// 利润表模板01: 会企02表, report-line column V, system 0.
void lirunbiaomuban01(sheet::Worksheet& ws);
// 利润表模板10: the activity statement 业务活动表 (会民非02表); the run writes the transfer line 40.
void lirunbiaomuban10(sheet::Worksheet& ws);
// 利润表模板20: 收入费用表 (会政财02表), rows 5-27.
void lirunbiaomuban20(sheet::Worksheet& ws);
// 利润表模板30: 收益及收益分配表; the period goes into A2 and C4 reads 本期数.
void lirunbiaomuban30(sheet::Worksheet& ws);
// 收支明细表模板30: income lines left (B, C, D), expense lines right (F, G, H), totals and the
// difference below; the period goes into A2.
void shouzhimingxibiaomuban30(sheet::Worksheet& ws);

// The income templates a workbook of that system carries, by sheet name.
std::vector<QString> incomeTemplateSheets(int system);
// Builds the income template of that sheet name into ws.
void incomeTemplate(sheet::Worksheet& ws, const QString& sheetName);

} // namespace tpl
