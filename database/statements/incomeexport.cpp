/*
 * Exports the income and activity grids through one shared routine that makes sure of the print
 * workbook, copies the named template into a new workbook, runs the caller's fill and
 * recalculates. The two fills differ in the rows and columns they write and in where the captions
 * go. Both place grid row r on sheet row r + 4 and skip empty texts.
 */
#include "database/statements/incomeexport.h"

#include "database/statements/sheetexport.h"
#include "database/window/printbook.h"
#include "platform/sheet/model.h"
#include "sheetlayout/fitnumbers.h"

namespace dbstatements {

namespace {

// A grid text into a cell as typed input ("1,234.50" becomes a number); an empty text leaves
// the template's cell.
void put(sheet::Worksheet& ws, const CellTable& grid, int gridRow, int gridCol, int sheetRow, int sheetCol) {
    // A row or column beyond the grid reads as empty text, so a short grid leaves the template
    // untouched there.
    const QString text = gridRow < int(grid.size()) ? grid[std::size_t(gridRow)].value(gridCol) : QString();
    if (!text.isEmpty()) ws.Cells(sheetRow, sheetCol).setValue(text);
}

sheet::Workbook* exportInto(sheet::Application& xl, const QString& templateName,
                            const std::function<void(sheet::Worksheet&)>& fill, const ui::Talk& talk) {
    dbwindow::xiazaimuban01(talk);
    // The preceding call's outcome is judged by whether the workbook is present afterwards.
    if (!dbwindow::printWorkbookPresent()) {
        talk.tell(QStringLiteral("excel模板下载失败，导出终止。"), ui::vbOKOnly | ui::vbSystemModal);
        return nullptr;
    }
    QString problem;
    sheet::Workbook* wb = newWorkbookFromTemplate(xl, dbwindow::printWorkbookFile(), templateName, kIncomeSheetName, &problem);
    if (!wb) {
        talk.tell(problem, ui::vbOKOnly | ui::vbSystemModal);
        return nullptr;
    }
    xl.DisplayAlerts = false;
    xl.ScreenUpdating = false;
    fill(*wb->ActiveSheet());
    xl.DisplayAlerts = true;
    xl.ScreenUpdating = true;
    xl.Calculation = sheet::xlCalculationAutomatic;
    // Recalculated before the fitting below, so that formula results are measured with the new
    // amounts.
    wb->Calculate();
    // an amount wider than its column prints whole, smaller
    layout::fitNumbers(*wb->ActiveSheet());
    return wb;
}

} // namespace

const std::vector<int>& incomeExportRows() {
    static const std::vector<int> rows = [] {
        std::vector<int> r;
        // Row 0 is included because it carries the column headings, which change with the period.
        // The computed row 32 is left out by the loop's end.
        for (int i = 0; i <= 31; ++i)
            if (i != 21 && i != 30) r.push_back(i);
        return r;
    }();
    return rows;
}

const std::vector<int>& activityExportRows() {
    static const std::vector<int> rows{3, 4, 5, 6, 7, 8, 9, 12, 17, 18, 19, 21};
    return rows;
}

void fillIncomeSheet(sheet::Worksheet& ws, const CellTable& grid, const IncomeHeading& heading) {
    for (int r : incomeExportRows())
        for (int c : {3, 4, 5}) put(ws, grid, r, c, r + 4, c);
    ws.Cells(2, 1).setValue(sheet::CellValue::text(QString(45, QLatin1Char(' ')) + heading.period));
    ws.Cells(3, 1).setValue(sheet::CellValue::text(heading.unit));
    ws.setSelection({6, 7, 6, 7}, {6, 7});
}

void fillActivitySheet(sheet::Worksheet& ws, const CellTable& grid, const IncomeHeading& heading) {
    ws.RangeA1(QStringLiteral("B6:B26")).setNumberFormatLocal(QStringLiteral("0_ "));
    // Grid column 5 is not written, so column E keeps what the template holds.
    for (int r : activityExportRows()) {
        put(ws, grid, r, 3, r + 4, 3);
        put(ws, grid, r, 4, r + 4, 4);
        put(ws, grid, r, 6, r + 4, 6);
        put(ws, grid, r, 7, r + 4, 7);
    }
    ws.Cells(2, 3).setValue(sheet::CellValue::text(QString(12, QLatin1Char(' ')) + heading.period));
    ws.Cells(3, 1).setValue(sheet::CellValue::text(heading.unit));
    ws.setSelection({3, 6, 3, 6}, {3, 6});
}

sheet::Workbook* exportIncome(sheet::Application& xl, const CellTable& grid, const IncomeHeading& heading, const ui::Talk& talk) {
    // The fill captures by reference, which holds because exportInto runs it before returning.
    return exportInto(xl, kIncomeTemplate, [&](sheet::Worksheet& ws) { fillIncomeSheet(ws, grid, heading); }, talk);
}

sheet::Workbook* exportActivity(sheet::Application& xl, const CellTable& grid, const IncomeHeading& heading,
                                const ui::Talk& talk) {
    return exportInto(xl, kActivityTemplate, [&](sheet::Worksheet& ws) { fillActivitySheet(ws, grid, heading); }, talk);
}

} // namespace dbstatements
