#pragma once
// The hidden template sheets of the income statements. The income-statement run copies one
// into 利润表 and writes the unit into A3, the period into B2, the heading of C4 and the
// amounts of every numbered line; the totals are the template's own formulas.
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

// The lines of 利润表模板01, from row 5 on.
const std::vector<IncomeTemplateLine>& incomeLines01();

// 利润表模板01: 会企02表, report-line column V, system 0.
void lirunbiaomuban01(sheet::Worksheet& ws);

// The income templates a workbook of that system carries, by sheet name.
std::vector<QString> incomeTemplateSheets(int system);
// Builds the income template of that sheet name into ws.
void incomeTemplate(sheet::Worksheet& ws, const QString& sheetName);

} // namespace tpl
