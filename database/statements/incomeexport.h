#pragma once
// The income and activity statements' export: a new unsaved workbook holding 利润表, copied
// from the print workbook's 利润表模板03 or 利润表模板11 and filled with the page's grid texts
// (typed input, so amounts become numbers); the templates' own formulas make the totals. No
// amount is recomputed. The second layout of the activity statement has no export.

#include "database/statements/balancesheet.h"
#include "platform/ui/core/talk.h"

#include <QString>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
}

namespace dbstatements {

inline const QString kIncomeTemplate = QStringLiteral("利润表模板03");
inline const QString kActivityTemplate = QStringLiteral("利润表模板11");
inline const QString kIncomeSheetName = QStringLiteral("利润表");
inline const QString kNotEnabledMessage = QStringLiteral("此功能暂未启用");

// The captions the export writes besides the grid: the page's period label and unit line.
struct IncomeHeading {
    QString period, unit;
};

// 利润表模板03: grid rows 0-31 but the computed 21 and 30, columns 3-5 into C-E of row + 4
// (row 0 the headings into C4:E4); A2, A3; G6 selected. Empty grid texts leave the template.
void fillIncomeSheet(sheet::Worksheet& ws, const CellTable& grid, const IncomeHeading& heading);
// 利润表模板11: the detail rows 3-21 of the first layout (sheet row = grid row + 4), grid
// columns 3, 4, 6, 7 into C, D, F, G; the transfer row signed; C2, A3; F3 selected.
void fillActivitySheet(sheet::Worksheet& ws, const CellTable& grid, const IncomeHeading& heading);

// The grid rows each export writes.
const std::vector<int>& incomeExportRows();
const std::vector<int>& activityExportRows();

// Command40 / Command82: the filled workbook, recalculated and active; nullptr when it
// stopped (its message told, nothing left open).
sheet::Workbook* exportIncome(sheet::Application& xl, const CellTable& grid, const IncomeHeading& heading, const ui::Talk& talk);
sheet::Workbook* exportActivity(sheet::Application& xl, const CellTable& grid, const IncomeHeading& heading,
                                const ui::Talk& talk);

} // namespace dbstatements
