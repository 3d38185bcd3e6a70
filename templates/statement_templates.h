#pragma once
// The hidden template sheets of the balance sheets. The balance-sheet commands copy one into
// 资产负债表 and write the unit into A3, the date into D3, the amounts of every numbered line
// and the signers; the totals are the template's own formulas.
//
// Every sheet has the same frame: the title over A:H in row 1, the form code in H2, 单位：元
// in H3, the column headings in row 4 and the lines from row 5; assets on the left (caption A,
// line number B, amounts C and D), liabilities and equity or net assets on the right (E, F,
// G, H). Printed on one A4 page, landscape.

#include <QString>
#include <vector>

namespace sheet { class Worksheet; }

namespace tpl {

// One row of a statement side. A total names the lines it adds (a negative number is
// subtracted); a heading has neither line nor terms.
struct StatementRow {
    QString caption;
    int line = 0;
    std::vector<int> terms;
    bool isTotal() const { return !terms.empty(); }
};

struct StatementPlan {
    QString sheetName;        // 资产负债表模板01 ...
    QString title;
    QString formCode;         // H2
    QString rightHeading;     // E4
    bool closingFirst;        // C, G 期末余额 and D, H 年初余额
    int lastLineRow;          // the last sheet row of the lines
    int footerRow;            // 0: none
    bool footerOneCell;       // the footer over A:H in one cell (会小企01表)
    std::vector<StatementRow> left, right;
};

// The plans of the six templates: 01, 02, 03, 10, 20, 30.
const StatementPlan& statementPlan(const QString& suffix);
// The suffixes a workbook of that system carries.
std::vector<QString> statementSuffixes(int system);

// 资产负债表模板01: the 2006 enterprise form, report-line column V, system 0.
void zichanfuzhaibiaomuban01(sheet::Worksheet& ws);
// 资产负债表模板02: the 2001 enterprise form, column X, systems 0 and 30.
void zichanfuzhaibiaomuban02(sheet::Worksheet& ws);
// 资产负债表模板03: 会小企01表, column Z, systems 0, 10 and 30.
void zichanfuzhaibiaomuban03(sheet::Worksheet& ws);
// 资产负债表模板10: 会民非01表, column V, system 10.
void zichanfuzhaibiaomuban10(sheet::Worksheet& ws);
// 资产负债表模板20: 会政财01表, column V, system 20.
void zichanfuzhaibiaomuban20(sheet::Worksheet& ws);
// 资产负债表模板30: the village-collective form, column V, system 30.
void zichanfuzhaibiaomuban30(sheet::Worksheet& ws);

// Builds the template of a suffix into ws.
void statementTemplate(sheet::Worksheet& ws, const QString& suffix);

} // namespace tpl
