/*
 * Turns a finished statement grid into a new workbook: the form picks the template, the template
 * is opened under the statement's sheet name, filled from the grid and then finished. Nothing is
 * summed here; only the rows listed by cashFlowExportRows are written, which keeps the template's
 * formulas in place. A failed first or second step returns nullptr before anything is filled.
 */
#include "database/statements/cashflowexport.h"

#include "database/statements/sheetrun.h"
#include "platform/sheet/model.h"

namespace dbstatements {

using sheet::CellValue;

QString cashFlowTemplateName(CashFlowForm form) {
    return form == CashFlowForm::NonProfit ? QStringLiteral("现金流量表模板10") : QStringLiteral("现金流量表模板01");
}

void fillCashFlowSheet(sheet::Worksheet& ws, CashFlowForm form, const CellTable& grid, const QString& periodCaption,
                       const QString& unitCaption) {
    for (int r : cashFlowExportRows(form)) {
        // A grid shorter than the row list, an empty one included, is skipped instead of read past
        // its end.
        if (r >= int(grid.size())) continue;
        for (int c : {3, 4}) {
            const QString text = grid[std::size_t(r)].value(c);
            // as the spreadsheet takes a text assigned to a cell: "1,234.50" becomes a number
            if (!text.isEmpty()) ws.Cells(r + 4, c).setValue(text);
        }
    }
    ws.Cells(2, 1).setValue(CellValue::text(periodCaption + QString(50, QLatin1Char(' '))));
    ws.Cells(3, 1).setValue(CellValue::text(unitCaption));
    ws.setSelection({3, 6, 3, 6}, {3, 6});
}

sheet::Workbook* exportCashFlow(sheet::Application& xl, CashFlowForm form, const CellTable& grid,
                                const QString& periodCaption, const QString& unitCaption, const ui::Talk& talk) {
    if (!printWorkbookThere(talk)) return nullptr;
    sheet::Workbook* wb = openExportWorkbook(xl, cashFlowTemplateName(form), kCashFlowSheetName, talk);
    if (!wb) return nullptr;
    fillCashFlowSheet(*wb->ActiveSheet(), form, grid, periodCaption, unitCaption);
    finishExport(xl, *wb->ActiveSheet());
    return wb;
}

} // namespace dbstatements
