#pragma once
// The hidden template sheets of the cash-flow statements. The statement runs copy one into
// 现金流量表 and write the item amounts of the numbered lines, the opening and closing cash
// (small enterprise), the period, the unit and, for a quarter, the period column's header;
// the subtotals and nets are the template's own formulas.
//
// Frame: the title over A:D in row 1, the form code in D2, 项目 / 行次 / 本年累计金额 /
// 本月金额 in row 4 (the year to date in C unless the account set swaps the columns) and one
// statement row per sheet row from row 5. Payments are written positive, so the totals
// subtract them. Printed on one A4 page, portrait.

#include <QString>
#include <vector>

namespace sheet { class Worksheet; }

namespace tpl {

// One row of a cash-flow template: a heading (line 0), an item line, or a total of the lines
// it names (negative: subtracted).
struct CashFlowTemplateRow {
    QString caption;
    int line = 0;
    std::vector<int> terms;
    bool isTotal() const { return !terms.empty(); }
};

// The rows of 现金流量表模板01 (会小企03表) and 现金流量表模板10 (会民非03表), from row 5 on.
const std::vector<CashFlowTemplateRow>& cashFlowRows01();
const std::vector<CashFlowTemplateRow>& cashFlowRows10();

// 现金流量表模板01: systems 0 and 30.
void xianjinliuliangbiaomuban01(sheet::Worksheet& ws);
// 现金流量表模板10: system 10.
void xianjinliuliangbiaomuban10(sheet::Worksheet& ws);

// The cash-flow templates a workbook of that system carries, by sheet name.
std::vector<QString> cashFlowTemplateSheets(int system);
// Builds the cash-flow template of that sheet name into ws.
void cashFlowTemplate(sheet::Worksheet& ws, const QString& sheetName);

} // namespace tpl
