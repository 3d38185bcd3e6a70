/*
 * Puts list objects over sheet ranges, either on a sheet already open or in a workbook file that
 * is opened, changed and saved here. Both ways end in addPlainTable, which gives a new table its
 * look. Errors of the sheet library leave addTablePart as std::runtime_error.
 */
#include "templates/tablepart.h"

#include "platform/sheet/model.h"

#include <stdexcept>

namespace tpl {

using namespace sheet;

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

int addPlainTable(Worksheet* ws, const QString& name, const Range& ref) {
    const int i = ws->addTable(name, ref);
    TableInfo& t = ws->ListObjects()[std::size_t(i)];
    // no banding: the voucher sheet keeps its own fills
    t.styleName = QStringLiteral("TableStyleLight1");
    t.rowStripes = false;
    return i;
}

} // namespace

void setVoucherTable(Worksheet* ws, const QString& name, const QString& ref) {
    const Range r = ws->RangeA1(ref);
    const auto& tables = ws->ListObjects();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].name != name) continue;
        const Area& now = tables[i].ref;
        const Area& want = r.area();
        // The table is resized only when one of its four corners differs, so repeated calls with
        // the same range change nothing.
        if (now.r1 != want.r1 || now.c1 != want.c1 || now.r2 != want.r2 || now.c2 != want.c2) ws->resizeTable(int(i), r);
        return;
    }
    addPlainTable(ws, name, r);
}

void addTablePart(const QString& path, const QString& sheetName, const QString& tableName, const QString& ref,
                  const QStringList& columns) {
    try {
        Application app;
        app.DisplayAlerts = false;
        Workbook* wb = app.Open(path);
        Worksheet* ws = wb->findSheet(sheetName);
        if (!ws) fail(QStringLiteral("工作簿“%1”中没有工作表“%2”").arg(path, sheetName));
        const Range r = ws->RangeA1(ref);
        // Checked before the first header cell is written. Saving comes last, so a mismatch
        // reaches neither the table nor the file.
        if (r.ColumnsCount() != columns.size())
            fail(QStringLiteral("表“%1”的区域 %2 有 %3 列，给出的列名有 %4 个").arg(tableName, ref).arg(r.ColumnsCount()).arg(columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            const Range head = r.Cells(1, c + 1);
            // Header cells that already hold the right text are not written again.
            if (head.Value2() != CellValue::text(columns[c])) head.setValue(CellValue::text(columns[c]));
        }
        addPlainTable(ws, tableName, r);
        wb->Save();
    } catch (const SheetError& e) {
        fail(e.message());
    }
}

} // namespace tpl
