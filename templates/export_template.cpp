/*
 * Creates a workbook with a single contents sheet, holding a title in row 1 and five column
 * headings in row 3 but no entries, and saves it under a fixed file name. The folder is created
 * when needed, and the path of the file is returned.
 */
#include "templates/export_template.h"

#include "templates/look.h"

#include <QDir>
#include <QFile>

namespace tpl {

QString writeLedgerExportTemplate(const QString& folder) {
    using sheet::CellValue;
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet& ws = *wb->Sheets(1);
    ws.setName(kContentsSheet);
    const sheet::Range title = look::area(ws, 1, 1, 1, 5);
    title.Merge();
    ws.Cells(1, 1).setValue(CellValue::text(QStringLiteral("明细账总目录")));
    title.Font().setBold(true);
    title.Font().setSize(16);
    title.setHorizontalAlignment(sheet::xlHAlignCenter);
    title.setVerticalAlignment(sheet::xlVAlignCenter);
    title.setRowHeight(30);
    const QStringList heads = {QStringLiteral("序号"), QStringLiteral("工作表"), QStringLiteral("科目"), QStringLiteral("账簿"),
                               QStringLiteral("期间")};
    for (int c = 1; c <= 5; ++c) ws.Cells(3, c).setValue(CellValue::text(heads[c - 1]));
    const sheet::Range head = look::area(ws, 3, 1, 3, 5);
    head.Font().setBold(true);
    head.setHorizontalAlignment(sheet::xlHAlignCenter);
    head.Interior().setColor(look::kHeadFill);
    look::grid(head);
    const double widths[] = {6, 11, 40, 26, 32};
    for (int c = 1; c <= 5; ++c) ws.Columns(c).setColumnWidth(widths[c - 1]);
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(sheet::xlPortrait);
    ps.setPaperSize(sheet::xlPaperA4);
    // One page wide, as many long as the contents need.
    ps.setZoom(0);
    ps.setFitToPagesWide(1);
    ps.setFitToPagesTall(0);
    ps.setPrintTitleRows(QStringLiteral("$3:$3"));
    ps.setCenterFooter(QStringLiteral("第 &P 页，共 &N 页"));
    // Covers just the title and the heading row, as there are no entries yet. Rows added below
    // stay out of print until the area is widened.
    ps.setPrintArea(QStringLiteral("$A$1:$E$3"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(kLedgerExportTemplate);
    // Clears away a copy from an earlier run before saving under the same name; when there is none
    // the call merely returns false, which does not matter here.
    QFile::remove(path);
    wb->SaveAs(path);
    // The file has just been saved, so the workbook is closed without saving again.
    wb->Close(false);
    return path;
}

} // namespace tpl
