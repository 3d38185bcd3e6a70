/*
 * Builds the inventory working papers, one function per sheet, and returns them in workbook order
 * with their index and name. Plain forms are delegated to blankSheet, the lead and check papers to
 * leadSheet and checkSheet; tables with formulas of their own are put together here. Where a step
 * returns a row, that row places the next step, so a changed item count moves what follows. The
 * lead reads the closing total of ZI2 by formula. The functions keep no state and write only to
 * the worksheet they are given.
 */
#include "templates/audit_inventory.h"

#include "platform/sheet/address.h"
#include "templates/audit_frame.h"
#include "templates/look.h"

namespace tpl::inventory {

using sheet::CellValue;
using namespace auditframe;

namespace {



void amounts(sheet::Worksheet& ws, int r1, int c1, int r2, int c2) { look::area(ws, r1, c1, r2, c2).setNumberFormat(kAmountFormat); }

// The address works out as 10 + 40, so ZI2!$F$50, the 合计 of 期末余额. It follows the two constants
// when the schedule's length changes, but the column letter has to be kept in step with ZI2 by
// hand.
void ZI(sheet::Worksheet& ws) {
    leadSheet(ws, {QStringLiteral("ZI"), QStringLiteral("存货审定表"), QStringLiteral("存货"), 9},
              QStringLiteral("ZI2!$F$%1").arg(kScheduleFirstRow + kScheduleRows), QStringLiteral("ZI2"));
}

// Rows 10-22 are the auditor's; row 24 sets the provision on the books against the test.
void ZI1(sheet::Worksheet& ws) {
    frame(ws, {QStringLiteral("ZI1"), QStringLiteral("存货跌价准备测算表"), QStringLiteral("存货跌价准备"), 4});
    headings(ws, 9, {QStringLiteral("存货类别"), QStringLiteral("账面余额"), QStringLiteral("可变现净值"), QStringLiteral("应计提跌价准备")});
    // Thirteen items from row 10 end at row 22, so the 合计 is row 23 and the comparison row 24.
    const int total = table(ws, 10, 13, 4, {2, 3, 4});
    text(ws, 8, 1, QStringLiteral("一、跌价准备测算"));
    const int r = total + 1;   // 24
    look::grid(look::area(ws, r, 1, r, 4));
    amounts(ws, r, 2, r, 4);
    // C24 repeats the tested provision from D23 and D24 subtracts it from B24: 500 on the books
    // against 620 tested gives -120.
    ws.Cells(r, 3).setFormula(QStringLiteral("=D%1").arg(total));
    ws.Cells(r, 4).setFormula(QStringLiteral("=B%1-C%1").arg(r));
    // Row 24 lies under headings that mean something else, so this note tells the reader what its
    // columns hold.
    text(ws, r + 1, 1, QStringLiteral("注：第%1行 A 科目名称，B 账面计提数，C 测算数，D 差异").arg(r));
    widths(ws, {26, 18, 18, 18});
    const int end = remarks(ws, r + 3, 4);
    print(ws, 4, end - 1, 9, 9);
}

void ZI2(sheet::Worksheet& ws) {
    frame(ws, {QStringLiteral("ZI2"), QStringLiteral("存货明细表"), QStringLiteral("存货"), 9});
    headings(ws, 9, {QStringLiteral("项目"), QStringLiteral("索引号"), QStringLiteral("期初余额"), QStringLiteral("本期借方"),
                     QStringLiteral("本期贷方"), QStringLiteral("期末余额"), QStringLiteral("账项调整"), QStringLiteral("重分类调整"),
                     QStringLiteral("期末审定数")});
    const int total = table(ws, kScheduleFirstRow, kScheduleRows, 9, {3, 4, 5, 6, 7, 8, 9});
    for (int r = kScheduleFirstRow; r < total; ++r) ws.Cells(r, 9).setFormula(QStringLiteral("=F%1+G%1+H%1").arg(r));
    widths(ws, {24, 8, 15, 15, 15, 15, 13, 13, 15});
    const int end = remarks(ws, total + 2, 9);
    print(ws, 9, end - 1, 9, 9);
}

// The empty list names no amount columns: the quantities come in differing units, so a total over
// them would mean nothing.
void ZI6(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZI6"), QStringLiteral("存货监盘表"), QStringLiteral("存货"), 0},
               {QStringLiteral("存货名称"), QStringLiteral("规格型号"), QStringLiteral("计量单位"), QStringLiteral("账面数量"),
                QStringLiteral("盘点数量"), QStringLiteral("差异数量"), QStringLiteral("存放地点"), QStringLiteral("备注")},
               {20, 12, 8, 12, 12, 12, 14, 12}, {}, 15);
}

// The letter to whoever holds the stock: its own layout over A to E.
void ZI7(sheet::Worksheet& ws) {
    constexpr int last = 5;
    // The font covers the whole block before anything else, because setting it later would put the
    // title's 16 pt back to 10.
    look::area(ws, 1, 1, 40, last).Font().setName(QStringLiteral("宋体"));
    look::area(ws, 1, 1, 40, last).Font().setSize(10);
    look::area(ws, 1, 1, 1, last).Merge();
    text(ws, 1, 1, kFirmPlaceholder);
    ws.Cells(1, 1).Font().setBold(true);
    ws.Cells(1, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
    look::area(ws, 2, 1, 2, last).Merge();
    text(ws, 2, 1, QStringLiteral("存货询证函"));
    ws.Cells(2, 1).Font().setSize(16);
    ws.Cells(2, 1).Font().setBold(true);
    ws.Cells(2, 1).setHorizontalAlignment(sheet::xlHAlignCenter);
    ws.Cells(2, 1).setRowHeight(28);
    look::area(ws, 3, 1, 3, last).Merge();
    text(ws, 3, 1, QStringLiteral("索引号：ZI7　　编号："));
    ws.Cells(3, 1).setHorizontalAlignment(sheet::xlHAlignRight);
    text(ws, 4, 1, QStringLiteral("致：                              （公司）"));
    // the paragraphs the run writes: opening, address, telephone, contact, cut-off
    for (int r : {6, 8, 9, 10, 12}) {
        look::area(ws, r, 1, r, last).Merge();
        ws.Cells(r, 1).setWrapText(true);
        ws.Cells(r, 1).setVerticalAlignment(sheet::xlVAlignTop);
    }
    // Spreadsheet programs do not fit a row's height to wrapped text in merged cells, so the long
    // paragraphs need fixed heights.
    ws.Cells(6, 1).setRowHeight(96);
    ws.Cells(12, 1).setRowHeight(28);
    const int first = headings(ws, 13, {QStringLiteral("存货名称"), QStringLiteral("规格型号"), QStringLiteral("数量"),
                                        QStringLiteral("金额"), QStringLiteral("存放地点")});
    // The items take rows 14-19 and the 合计 row 20. From that follow the seal in row 22, the date
    // in row 23 and the answer boxes in rows 25-29 and 30-34.
    const int total = table(ws, first, 6, last, {4});
    int r = total + 2;
    look::area(ws, r, 4, r, last).Merge();
    text(ws, r, 4, QStringLiteral("（公司盖章）"));
    look::area(ws, r + 1, 4, r + 1, last).Merge();
    text(ws, r + 1, 4, QStringLiteral("年    月    日"));
    r += 3;
    const QStringList blocks[] = {{QStringLiteral("结论：1．信息证明无误。")},
                                  {QStringLiteral("2．信息不符，请列明不符项目及具体内容。")}};
    // Each box is five rows high and moves r on by five, so r - 1 after the loop is the last row
    // to print.
    for (const QStringList& b : blocks) {
        const sheet::Range box = look::area(ws, r, 1, r + 4, last);
        box.Merge();
        text(ws, r, 1, b.first() + QStringLiteral("\n\n\n（公司盖章）　　　　年    月    日　　　　经办人："));
        box.setWrapText(true);
        box.setVerticalAlignment(sheet::xlVAlignTop);
        look::grid(box);
        r += 5;
    }
    widths(ws, {22, 16, 12, 18, 20});
    print(ws, last, r - 1, 13, 13);
}

void ZI8(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZI8"), QStringLiteral("存货跌价准备复核表"), QStringLiteral("存货跌价准备"), 0},
               {QStringLiteral("存货类别"), QStringLiteral("期初余额"), QStringLiteral("本期计提"), QStringLiteral("本期转回"),
                QStringLiteral("本期转销"), QStringLiteral("期末余额"), QStringLiteral("备注")},
               {22, 15, 15, 15, 15, 15, 12}, {2, 3, 4, 5, 6}, 10);
}

void ZI9(sheet::Worksheet& ws) {
    blankSheet(ws, {QStringLiteral("ZI9"), QStringLiteral("委托加工物资检查表"), QStringLiteral("委托加工物资"), 0},
               {QStringLiteral("受托单位"), QStringLiteral("物资名称"), QStringLiteral("发出日期"), QStringLiteral("发出金额"),
                QStringLiteral("加工费"), QStringLiteral("收回金额"), QStringLiteral("期末余额"), QStringLiteral("备注")},
               {20, 16, 11, 14, 12, 14, 14, 12}, {4, 5, 6, 7}, 10);
}

// The month rows of a cost table: A the month, from `firstRow`.
void months(sheet::Worksheet& ws, int firstRow) {
    // The first month sits on firstRow itself: 12 fills rows 12-23, 11 fills rows 11-22.
    for (int m = 1; m <= 12; ++m) text(ws, firstRow + m - 1, 1, QStringLiteral("%1月").arg(m));
}

// Styles the whole of row 10, including the analysis columns that get no caption here, so captions
// entered later take the same look. It writes no text, unlike headings.
void costHeadings(sheet::Worksheet& ws, int lastColumn) {
    const sheet::Range h = look::area(ws, 10, 1, 10, lastColumn);
    h.Font().setBold(true);
    h.setHorizontalAlignment(sheet::xlHAlignCenter);
    h.setVerticalAlignment(sheet::xlVAlignCenter);
    h.setWrapText(true);
    h.Interior().setColor(look::kHeadFill);
    h.setRowHeight(30);
}

// Row 10 headings, C-I the ledger's analysis columns; row 11 期初, 12-23 the months, 24 the
// year's sums, 25 期末. Columns inserted at F widen the sums and move J-M right.
void ZI10(sheet::Worksheet& ws) {
    constexpr int last = 13;
    frame(ws, {QStringLiteral("ZI10"), QStringLiteral("生产成本分析表"), QStringLiteral("生产成本"), last});
    text(ws, 9, 1, QStringLiteral("生产成本明细账（借方）按月分析"));
    text(ws, 10, 1, QStringLiteral("月份"));
    text(ws, 10, 2, QStringLiteral("摘要"));
    text(ws, 10, 10, QStringLiteral("借方合计"));
    text(ws, 10, 11, QStringLiteral("其他"));
    text(ws, 10, 12, QStringLiteral("贷方（完工转出）"));
    text(ws, 10, 13, QStringLiteral("期末余额"));
    costHeadings(ws, last);
    text(ws, 11, 1, QStringLiteral("期初"));
    text(ws, 11, 2, QStringLiteral("期初余额"));
    months(ws, 12);
    text(ws, 24, 1, QStringLiteral("本年合计"));
    text(ws, 25, 1, QStringLiteral("期末"));
    text(ws, 25, 2, QStringLiteral("期末余额"));
    for (int r = 11; r <= 25; ++r) ws.Cells(r, 10).setFormula(QStringLiteral("=SUM(C%1:I%1)").arg(r));
    // Sums the months only: C24 becomes =SUM(C12:C23), which keeps the opening balance in row 11
    // out of the year's figure. J is skipped because it already sums across, and M because a
    // balance is not added up over months.
    for (int c = 3; c <= 12; ++c)
        if (c != 10) ws.Cells(24, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(sheet::columnName(c)).arg(12).arg(23));
    amounts(ws, 11, 3, 25, last);
    look::grid(look::area(ws, 10, 1, 25, last));
    look::area(ws, 24, 1, 25, last).Font().setBold(true);
    widths(ws, {8, 12, 12, 12, 12, 12, 12, 12, 12, 13, 10, 14, 14});
    const int end = remarks(ws, 27, last);
    print(ws, last, end - 1, 10, 10);
    // Print picks the orientation from the columns' width, so landscape is set after it to have
    // the last word.
    ws.PageSetup().setOrientation(sheet::xlLandscape);
}

// Row 10 headings, C-O thirteen analysis columns, P their sum, Q the difference from B;
// rows 11-22 the months, 23 合计.
void ZI10_3(sheet::Worksheet& ws) {
    constexpr int last = 17;
    frame(ws, {QStringLiteral("ZI10-3"), QStringLiteral("制造费用分析表"), QStringLiteral("制造费用"), last});
    text(ws, 9, 1, QStringLiteral("制造费用明细账（借方）按月分析"));
    text(ws, 10, 1, QStringLiteral("月份"));
    text(ws, 10, 2, QStringLiteral("借方合计"));
    text(ws, 10, 16, QStringLiteral("合计"));
    text(ws, 10, 17, QStringLiteral("差异"));
    costHeadings(ws, last);
    months(ws, 11);
    text(ws, 23, 1, QStringLiteral("合计"));
    // Row 23 is included, so P23 adds up the column totals and Q23 compares them with B23. A month
    // with 800 in B and 750 spread over C to O shows 50 in Q.
    for (int r = 11; r <= 23; ++r) {
        ws.Cells(r, 16).setFormula(QStringLiteral("=SUM(C%1:O%1)").arg(r));
        ws.Cells(r, 17).setFormula(QStringLiteral("=B%1-P%1").arg(r));
    }
    // Ends at O, since P23 and Q23 have their formulas from the loop above.
    for (int c = 2; c <= 15; ++c) ws.Cells(23, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(sheet::columnName(c)).arg(11).arg(22));
    amounts(ws, 11, 2, 23, last);
    look::grid(look::area(ws, 10, 1, 23, last));
    look::area(ws, 23, 1, 23, last).Font().setBold(true);
    widths(ws, {7, 12, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 12, 10});
    const int end = remarks(ws, 25, last);
    print(ws, last, end - 1, 10, 10);
    ws.PageSetup().setOrientation(sheet::xlLandscape);
}

void ZI11(sheet::Worksheet& ws) {
    checkSheet(ws, {QStringLiteral("ZI11"), QStringLiteral("存货检查情况表"), QStringLiteral("存货"), 12});
}

} // namespace

// Each index repeats the one its function puts in the header, so the two have to be changed
// together. The lead's formula also names ZI2, which ties that index to a third place. Nothing is
// built here; a sheet is filled when its function is called.
QList<tpl::PaperSheet> inventorySheets() {
    return {{QStringLiteral("ZI"), QStringLiteral("存货审定表"), ZI},
            {QStringLiteral("ZI1"), QStringLiteral("存货跌价准备测算表"), ZI1},
            {QStringLiteral("ZI2"), QStringLiteral("存货明细表"), ZI2},
            {QStringLiteral("ZI6"), QStringLiteral("存货监盘表"), ZI6},
            {QStringLiteral("ZI7"), QStringLiteral("存货询证函"), ZI7},
            {QStringLiteral("ZI8"), QStringLiteral("存货跌价准备复核表"), ZI8},
            {QStringLiteral("ZI9"), QStringLiteral("委托加工物资检查表"), ZI9},
            {QStringLiteral("ZI10"), QStringLiteral("生产成本分析表"), ZI10},
            {QStringLiteral("ZI10-3"), QStringLiteral("制造费用分析表"), ZI10_3},
            {QStringLiteral("ZI11"), QStringLiteral("存货检查情况表"), ZI11}};
}

} // namespace tpl::inventory
