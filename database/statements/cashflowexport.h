#pragma once
// The cash-flow statements' export (导出 of the 会小企03表 page, and the tool's .xlsx of either
// form): a new unsaved workbook holding 现金流量表, a copy of the print workbook's template
// sheet filled with the page's texts. The nets, totals and closing cash are the template's
// formulas; the export writes the item lines, the opening cash, the headings and the period.

#include "database/statements/cashflow.h"
#include "platform/ui/core/talk.h"

#include <QString>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
}

namespace dbstatements {

inline const QString kCashFlowSheetName = QStringLiteral("现金流量表");
// 现金流量表模板01 (会小企03表) or 现金流量表模板10 (会民非03表).
QString cashFlowTemplateName(CashFlowForm form);

// The page's texts into the template copy: sheet row = grid row + 4, grid columns 3 and 4 into
// C and D, an empty text leaving the template's cell; A2 the period caption followed by 50
// blanks, A3 the unit caption; F3 selected.
void fillCashFlowSheet(sheet::Worksheet& ws, CashFlowForm form, const CellTable& grid, const QString& periodCaption,
                       const QString& unitCaption);

// Command47: the new workbook, filled and recalculated, its sheet active; nullptr when it
// stopped (its message told, no workbook left open).
sheet::Workbook* exportCashFlow(sheet::Application& xl, CashFlowForm form, const CellTable& grid,
                                const QString& periodCaption, const QString& unitCaption, const ui::Talk& talk);

} // namespace dbstatements
