/*
 * Builds and clears the workbooks the start-up tests run on. One function empties the spreadsheet
 * application; another adds a workbook holding the three core sheets; two row writers then fill
 * its voucher and chart sheets, which they look up by their layout names. The caller picks the
 * row, and since rows 1 and 2 carry title and headers, data belongs from row 3 down.
 */
#include "app/fixtures.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"

namespace zt::test {

void resetSpreadsheet() {
    // The loop closes workbook 1 without saving until the count is 0, so it relies on each close
    // renumbering the rest.
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app.DisplayAlerts = app.EnableEvents = app.ScreenUpdating = true;
    app::resetState();
}

sheet::Worksheet* sheetOf(sheet::Workbook* wb, const QString& name) { return wb->Sheets(name); }

sheet::Workbook* newAccountSet(const QStringList& extraSheets) {
    sheet::Workbook* wb = app::spreadsheetApplication().Add();
    sheet::Worksheet* v = wb->Sheets(1);
    v->setName(layout::kVoucherSheet);
    v->Cells(1, 1).setValue(sheet::CellValue::text(QStringLiteral("记账凭证")));
    const QStringList headers = layout::voucherHeaders();
    // The list counts from 0 and columns from 1, so headers[0] lands in A2.
    for (int c = 0; c < headers.size(); ++c) v->Cells(2, c + 1).setValue(sheet::CellValue::text(headers[c]));
    sheet::Worksheet* chart = wb->addSheet(layout::kChartSheet);
    chart->Cells(1, 1).setValue(sheet::CellValue::text(QStringLiteral("科目设置表")));
    chart->Cells(2, 1).setValue(sheet::CellValue::text(QStringLiteral("科目编码")));
    chart->Cells(2, 3).setValue(sheet::CellValue::text(QStringLiteral("科目名称")));
    sheet::Worksheet* s = wb->addSheet(layout::kSettingsSheet);
    s->Cells(1, 1).setValue(sheet::CellValue::text(QStringLiteral("账套基础信息表")));
    s->Cells(2, 1).setValue(sheet::CellValue::text(QStringLiteral("序号")));
    s->Cells(2, 3).setValue(sheet::CellValue::text(QStringLiteral("参数")));
    for (const QString& extra : extraSheets) wb->addSheet(extra);
    v->Activate();
    // The writes above count as changes; marking the book saved lets a test detect its own.
    wb->setSaved(true);
    return wb;
}

void putVoucher(sheet::Workbook* wb, int row, int year, int month, int day, const QString& code, const QString& name) {
    sheet::Worksheet* v = wb->Sheets(layout::kVoucherSheet);
    v->Cells(row, 1).setDate(vb::DateSerial(year, month, day));
    v->Cells(row, 2).setValue(sheet::CellValue::text(QStringLiteral("记-1")));
    // Val stores "1001" as the number 1001; an empty code leaves the cell empty instead of writing
    // 0.
    if (!code.isEmpty()) v->Cells(row, 4).setValue(vb::Val(code));
    if (!name.isEmpty()) v->Cells(row, 5).setValue(sheet::CellValue::text(name));
}

void putAccount(sheet::Workbook* wb, int row, const QString& code, int level, const QString& name,
                const QString& category, const QString& direction) {
    sheet::Worksheet* c = wb->Sheets(layout::kChartSheet);
    c->Cells(row, 1).setValue(vb::Val(code));
    c->Cells(row, 2).setValue(double(level));
    c->Cells(row, 3).setValue(sheet::CellValue::text(name));
    if (!category.isEmpty()) c->Cells(row, 4).setValue(sheet::CellValue::text(category));
    if (!direction.isEmpty()) c->Cells(row, 5).setValue(sheet::CellValue::text(direction));
}

} // namespace zt::test
