/*
 * Fills workbooks with two small accounting sheets for tests: a voucher list of variable length
 * and a fixed five-row account balance table. Each builder writes text and amounts, then sets
 * merges, fonts, fills, borders, number formats and sizes through the sheet's ranges, and returns
 * the sheet it filled. Contents follow from loop indices alone, so equal arguments write equal
 * cells. The builders share no state beyond the workbook passed in.
 */
#include "fixtures.h"

namespace sheetwindowtest {

using namespace sheet;

// Entries start at row 3, under the title and heading rows; with lines at zero or below, just
// those two rows are written.
Worksheet* addVoucherSheet(Workbook* wb, int lines) {
    // A sole sheet still named Sheet1 is reused, so a new workbook gains no spare tab. The test
    // looks at count and name, not at whether cells are empty.
    Worksheet* ws = wb->SheetCount() == 1 && wb->Sheets(1)->Name() == QLatin1String("Sheet1") ? wb->Sheets(1) : wb->addSheet();
    ws->setName(QStringLiteral("凭证表"));
    ws->Cells(1, 1).setValue(CellValue::text(QStringLiteral("凭证录入表")));
    ws->RangeA1(QStringLiteral("A1:K1")).Merge();
    ws->Cells(1, 1).setHorizontalAlignment(xlHAlignCenter);
    ws->Cells(1, 1).Font().setSize(16);
    ws->Cells(1, 1).Font().setBold(true);
    // Eleven headings fill A to K; the title merge and the A2:K2 styling spell out that width, so
    // change them together.
    const QStringList heads = {QStringLiteral("年-月-日"), QStringLiteral("凭证号"), QStringLiteral("摘 要"),
                               QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("本币借方"),
                               QStringLiteral("本币贷方"), QStringLiteral("附件数"), QStringLiteral("制单"),
                               QStringLiteral("审核"), QStringLiteral("备注")};
    for (int c = 0; c < heads.size(); ++c) ws->Cells(2, c + 1).setValue(CellValue::text(heads[c]));
    Range head = ws->RangeA1(QStringLiteral("A2:K2"));
    head.Font().setBold(true);
    head.Interior().setThemeColor(5);   // accent colour, lightened
    head.Interior().setTintAndShade(0.6);
    head.setHorizontalAlignment(xlHAlignCenter);
    for (int b : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical}) head.Borders(b).setLineStyle(xlContinuous);
    ws->Columns(1).setColumnWidth(11);
    ws->Columns(3).setColumnWidth(24);
    ws->Columns(5).setColumnWidth(20);
    ws->ColumnsRange(6, 7).setColumnWidth(13);
    const char* summaries[] = {"提取现金", "支付办公费", "收到货款", "支付工资", "购买材料", "销售商品"};
    for (int i = 0; i < lines; ++i) {
        const int r = 3 + i;
        // The modulo keeps the day within 1 to 28: i = 27 gives 28, and i = 28 starts again at 1.
        ws->Cells(r, 1).setValue(QStringLiteral("2024-1-%1").arg(1 + i % 28));
        // Integer division puts two successive lines under one voucher number: i = 0 and 1 share
        // 1, i = 2 and 3 share 2.
        ws->Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-%1").arg(1 + i / 2)));
        ws->Cells(r, 3).setValue(CellValue::text(QString::fromUtf8(summaries[i % 6])));
        ws->Cells(r, 4).setValue(CellValue::text(i % 2 ? QStringLiteral("1001") : QStringLiteral("6602")));
        ws->Cells(r, 5).setValue(CellValue::text(i % 2 ? QStringLiteral("库存现金") : QStringLiteral("管理费用")));
        // Even i fills the debit column F, odd i the credit column G, leaving the other blank. Row
        // 3 gets 1234.5 in F, row 4 gets 2469 in G.
        ws->Cells(r, i % 2 ? 7 : 6).setValue(1234.5 * (i + 1));
    }
    ws->ColumnsRange(6, 7).setNumberFormat(QStringLiteral("#,##0.00"));
    return ws;
}

Worksheet* addBalanceSheet(Workbook* wb) {
    Worksheet* ws = wb->addSheet(QStringLiteral("科目余额表"));
    ws->Cells(1, 1).setValue(CellValue::text(QStringLiteral("科目余额表")));
    ws->RangeA1(QStringLiteral("A1:H1")).Merge();
    ws->Cells(1, 1).setHorizontalAlignment(xlHAlignCenter);
    ws->Cells(1, 1).Font().setSize(14);
    ws->Cells(1, 1).Font().setBold(true);
    ws->Cells(2, 1).setValue(CellValue::text(QStringLiteral("科目代码")));
    ws->RangeA1(QStringLiteral("A2:A3")).Merge();
    ws->Cells(2, 2).setValue(CellValue::text(QStringLiteral("科目名称")));
    ws->RangeA1(QStringLiteral("B2:B3")).Merge();
    const QStringList groups = {QStringLiteral("期初余额"), QStringLiteral("本期发生额"), QStringLiteral("期末余额")};
    // Each group heading spans two columns, with its debit and credit subheadings below: g = 0
    // covers C:D, g = 1 E:F, g = 2 G:H.
    for (int g = 0; g < 3; ++g) {
        ws->Cells(2, 3 + 2 * g).setValue(CellValue::text(groups[g]));
        Range(ws, Area{2, 3 + 2 * g, 2, 4 + 2 * g}).Merge();
        ws->Cells(3, 3 + 2 * g).setValue(CellValue::text(QStringLiteral("借方")));
        ws->Cells(3, 4 + 2 * g).setValue(CellValue::text(QStringLiteral("贷方")));
    }
    Range head = ws->RangeA1(QStringLiteral("A2:H3"));
    head.setHorizontalAlignment(xlHAlignCenter);
    head.setVerticalAlignment(xlVAlignCenter);
    head.Font().setBold(true);
    head.Interior().setColor(0xF2E6DA);   // BGR: a light blue
    const char* names[] = {"库存现金", "银行存款", "应收账款", "管理费用", "实收资本"};
    const char* codes[] = {"1001", "1002", "1122", "6602", "4001"};
    for (int i = 0; i < 5; ++i) {
        const int r = 4 + i;
        ws->Cells(r, 1).setValue(CellValue::text(QString::fromLatin1(codes[i])));
        ws->Cells(r, 2).setValue(CellValue::text(QString::fromUtf8(names[i])));
        ws->Cells(r, 3).setValue(10000.0 * (i + 1));
        ws->Cells(r, 5).setValue(2500.25 * (i + 1));
        ws->Cells(r, 6).setValue(-1200.0 * i);
        // Closing is opening plus debit plus the credit, which is already negative: for i = 1,
        // 20000 + 5000.5 - 1200 = 23800.5. Columns D and H stay empty.
        ws->Cells(r, 7).setValue(10000.0 * (i + 1) + 2500.25 * (i + 1) - 1200.0 * i);
    }
    // Row 8 is the last of the five accounts; this range and the bordered one below must grow with
    // the loop.
    ws->RangeA1(QStringLiteral("C4:H8")).setNumberFormat(QStringLiteral("#,##0.00;-#,##0.00"));
    Range all = ws->RangeA1(QStringLiteral("A2:H8"));
    for (int b : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal})
        all.Borders(b).setLineStyle(xlContinuous);
    ws->Columns(2).setColumnWidth(16);
    ws->ColumnsRange(3, 8).setColumnWidth(14);
    ws->Rows(1).setRowHeight(28);
    return ws;
}

} // namespace sheetwindowtest
