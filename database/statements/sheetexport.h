#pragma once
// The balance sheets' export into a new workbook made from the print workbook's template
// sheets: 资产负债表模板03 filled from the line tables, 资产负债表模板10 from the page's cell
// texts. The print workbook itself is only read; the new workbook is left unsaved for the
// window or the tool that asked for it.

#include "database/statements/balancesheet.h"

#include <QString>
#include <array>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
}

namespace dbstatements {

inline const QString kSmallEnterpriseTemplate = QStringLiteral("资产负债表模板03");
inline const QString kNonProfitTemplate = QStringLiteral("资产负债表模板10");
inline const QString kBalanceSheetName = QStringLiteral("资产负债表");

// The header of an exported sheet: unit, report date, accounting-system code and the
// signatories of settings rows 2, 3, 6 and 4 (企业负责人, 会计机构负责人, 报表复核人, 制表人).
struct SheetHeader {
    QString unitName;
    int year = 0, month = 0;
    int systemCode = 1;
    std::array<QString, 4> signers;
};

// 资产负债表模板03: the amounts of every detail line by its line number in B and F, the total
// rows left to the template's formulas; A3, D3, A37; J3 selected.
void fillSmallEnterpriseSheet(sheet::Worksheet& ws, const accounting::LineMap& lines, const SheetHeader& header);
// 资产负债表模板10: the detail rows' texts of the page grid (sheet row = grid row + 4), the
// totals left to the template; A3, D3 and, outside system 30, the signatories of row 39;
// I5 (system 30) or J3 selected.
void fillNonProfitSheet(sheet::Worksheet& ws, const CellTable& grid, const SheetHeader& header);

// The grid rows the non-profit export copies, asset side and the other side.
const std::vector<int>& nonProfitExportRows(bool left);

// A new workbook holding a copy of the print workbook's template sheet, named `outputName`
// and active. The print workbook is opened for the copy (or the open one used) and closed
// again when it was not open before. nullptr with the reason in *problem when the file or
// the template sheet cannot be had.
sheet::Workbook* newWorkbookFromTemplate(sheet::Application& xl, const QString& printWorkbook,
                                         const QString& templateName, const QString& outputName, QString* problem);

} // namespace dbstatements
