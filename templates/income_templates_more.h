#pragma once
// The further income-statement templates: 利润表模板02 (the older enterprise form), 11 (the
// non-profit activity statement with unrestricted and restricted columns), 03 (the
// small-enterprise tax-filing form) and 04 (tax-filing form 02). The same frame as
// 利润表模板01: title in row 1, headers in row 4 (rows 4-5 in 11), line numbers numeric in
// column B, totals as the template's own formulas, expenses written positive.

#include <QString>
#include <vector>

namespace sheet { class Worksheet; }

namespace tpl {

void lirunbiaomuban02(sheet::Worksheet& ws);
// The transfer row holds T and -T (as both formats write it), so 净资产变动额 adds it in every
// column and its total cells sum the row.
void lirunbiaomuban11(sheet::Worksheet& ws);
void lirunbiaomuban03(sheet::Worksheet& ws);
void lirunbiaomuban04(sheet::Worksheet& ws);

// The sheet row of a line in 利润表模板04 (line + 4; line 50 on row 27), 0 for none.
int rowOfLine04(int line);

// These templates a workbook of that system carries, by sheet name, and the builder by name
// (false for another name).
std::vector<QString> moreIncomeTemplateSheets(int system);
bool moreIncomeTemplate(sheet::Worksheet& ws, const QString& sheetName);

} // namespace tpl
